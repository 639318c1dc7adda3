import "./runtime/shell";

void window.shell.invoke("close_splash");
