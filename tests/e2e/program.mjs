// Starts the real program on the current display and reaches its pages through the web engine's
// remote debugging port.

import { execFileSync, spawn } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import puppeteer from "puppeteer-core";

export const programPath = new URL("../../build/release/brindlewharf", import.meta.url).pathname;
export const dataDir = () => join(process.env.HOME, ".brindlewharf");
export const readLog = () => readFileSync(join(dataDir(), "app.log"), "utf8");

const freePort = () =>
  new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

/** Polls `check` every `everyMs` until it answers something other than undefined or false. */
export async function waitFor(what, check, timeoutMs = 20_000, everyMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    let value;
    try {
      value = await check();
    } catch {}
    if (value !== undefined && value !== false) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(everyMs);
  }
}

/** Runs the program to its end, for starts that are meant to end by themselves. */
export function runToEnd(args = [], env = process.env, timeoutMs = 20_000) {
  return new Promise((resolve, reject) => {
    const child = spawn(programPath, args, { env, stdio: ["ignore", "pipe", "pipe"] });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`the program did not end: ${output}`));
    }, timeoutMs);
    child.on("exit", (code) => {
      clearTimeout(timer);
      resolve({ code, output });
    });
  });
}

export class Program {
  /**
   * `microphone` names a WAV file that the fake microphone plays in place of its beep. `launcher` runs
   * before the program, as a command that ends by running its arguments. `env` adds to its environment.
   * `everyMs` is how often it looks for the debugging port.
   */
  static async start(
    args = [],
    { microphone, executable = programPath, launcher = [], env = {}, everyMs } = {},
  ) {
    const port = await freePort();
    const flags = ["--use-fake-device-for-media-stream"];
    if (microphone) flags.push(`--use-file-for-fake-audio-capture=${microphone}`);
    const [command, ...rest] = [...launcher, executable, ...args];
    const child = spawn(command, rest, {
      env: {
        ...process.env,
        ...env,
        QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
        // A microphone and a camera for the virtual desktop, which has neither.
        QTWEBENGINE_CHROMIUM_FLAGS: flags.join(" "),
      },
      stdio: ["ignore", "pipe", "pipe"],
    });
    const program = new Program(child);
    const browser = await waitFor(
      "the debugging port",
      () =>
        puppeteer.connect({
          browserURL: `http://127.0.0.1:${port}`,
          defaultViewport: null,
          protocolTimeout: 15_000,
        }),
      20_000,
      everyMs,
    );
    program.browser = browser;
    return program;
  }

  constructor(child) {
    this.child = child;
    this.output = "";
    child.stdout.on("data", (chunk) => (this.output += chunk));
    child.stderr.on("data", (chunk) => (this.output += chunk));
    this.exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  }

  /**
   * The page of a window, found by its file: "index.html" for the main window, "splash.html". The overlays
   * share the main window's file and tell themselves apart by the part after "#"; the main window has none.
   */
  async page(file) {
    return waitFor(`the page ${file}`, async () => this.#target(file)?.page());
  }

  /** The main window's page, once the core behind it answers. */
  async mainPage() {
    const main = await this.page("index.html");
    await waitFor("the core", () => main.evaluate(() => window.shell.invoke("get_health")));
    return main;
  }

  hasPage(file) {
    return this.#target(file) !== undefined;
  }

  #target(file) {
    return this.browser.targets().find((target) => {
      if (target.type() !== "page") return false;
      const url = new URL(target.url());
      return url.pathname === `/${file}` && !url.hash;
    });
  }

  /** The process ids of the program's own children, such as the web engine's. */
  children() {
    try {
      return execFileSync("pgrep", ["-P", String(this.child.pid)], { encoding: "utf8" })
        .split("\n")
        .filter(Boolean)
        .map(Number);
    } catch {
      return [];
    }
  }

  async stop() {
    this.browser?.disconnect();
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill("SIGTERM");
    return this.exited;
  }
}

/** The page of an overlay, found by the part of its address after "#", such as "#chat-overlay". */
export async function pageByHash(program, hash) {
  return waitFor(`the page ${hash}`, async () => {
    for (const target of program.browser.targets())
      if (target.type() === "page" && new URL(target.url()).hash === hash) return target.page();
    return undefined;
  });
}

/** The core's resident memory now and at its peak since `resetPeakMemory`, in MB (Linux only). */
export function coreMemory(program) {
  const status = readFileSync(`/proc/${program.child.pid}/status`, "utf8");
  const mb = (field) => Number(status.match(new RegExp(`${field}:\\s+(\\d+)`))[1]) / 1024;
  return { now: mb("VmRSS"), peak: mb("VmHWM") };
}

export function resetPeakMemory(program) {
  writeFileSync(`/proc/${program.child.pid}/clear_refs`, "5");
}

export const isAlive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

/** The frames of the program's windows; with `visible`, only of those that are mapped. */
function ourWindows({ visible = false } = {}) {
  let ids = [];
  try {
    const search = ["search", ...(visible ? ["--onlyvisible"] : []), "--classname", "brindlewharf"];
    ids = execFileSync("xdotool", search, { encoding: "utf8" }).split("\n").filter(Boolean);
  } catch {}
  return ids.map((id) => {
    const geometry = execFileSync("xdotool", ["getwindowgeometry", "--shell", id], { encoding: "utf8" });
    const value = (name) => Number(geometry.match(new RegExp(`${name}=(-?\\d+)`))[1]);
    return { id, x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
  });
}

/** Our tray icon: the small window of the program's class on the tray. */
export function trayIconCentre() {
  const icon = ourWindows().find((window) => window.width <= 64 && window.height <= 64);
  return icon && { x: icon.x + icon.width / 2, y: icon.y + icon.height / 2 };
}

/** Our program's windows that stand on the screen, with their frames; the tray icon is not one of them. */
export const ourWindowsOnScreen = () =>
  ourWindows({ visible: true }).filter((window) => window.x > -5000 && window.width > 64);

export const xdotool = (...args) => execFileSync("xdotool", args.map(String));

/** The program's processes that run with this home folder, so that only our own are ever touched. */
export function ourPrograms() {
  let pids = [];
  try {
    pids = execFileSync("pgrep", ["-x", "brindlewharf"], { encoding: "utf8" })
      .split("\n")
      .filter(Boolean)
      .map(Number);
  } catch {}
  return pids.filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/environ`, "utf8").split("\0").includes(`HOME=${process.env.HOME}`);
    } catch {
      return false;
    }
  });
}

export const screenshot = (file) => execFileSync("import", ["-window", "root", file]);

/** Opens `file` in mousepad, puts it in front and selects all of its text. Answers its window id. */
export async function openInEditor(file) {
  // An editor that a test ended would otherwise ask the next one whether to bring its text back.
  execFileSync("gsettings", ["set", "org.xfce.mousepad.preferences.file", "session-restore", "never"]);
  const child = spawn("mousepad", ["--disable-server", file], { stdio: "ignore" });
  const name = file.split("/").at(-1);
  const window = await waitFor(`mousepad with ${name}`, () => {
    try {
      return execFileSync("xdotool", ["search", "--onlyvisible", "--name", name], {
        encoding: "utf8",
        stdio: "pipe",
      })
        .split("\n")
        .filter(Boolean)
        .at(-1);
    } catch {
      return undefined;
    }
  });
  xdotool("windowactivate", "--sync", window);
  // The window shows before the editor has read the file and takes keys: select all until the selection,
  // which the editor offers as the primary one, holds the text. Whether the editor keeps the file's last
  // line end in its text is a setting of its own, so the comparison holds either way.
  const text = withoutLastLineEnd(readFileSync(file, "utf8"));
  await waitFor(`the text of ${name} selected`, () => {
    xdotool("key", "--clearmodifiers", "ctrl+a");
    const selected = primarySelection();
    return text === "" || (selected !== undefined && withoutLastLineEnd(selected) === text);
  });
  return { file, window, child };
}

const withoutLastLineEnd = (text) => text.replace(/\r?\n$/, "");

function primarySelection() {
  try {
    return execFileSync("xclip", ["-selection", "primary", "-o"], {
      encoding: "utf8",
      stdio: ["ignore", "pipe", "ignore"],
      maxBuffer: 64 << 20,
      timeout: 5000,
    });
  } catch {
    return undefined;
  }
}

/** Has the editor save its file, and answers what the file then holds. */
export async function saveEditor(editor) {
  xdotool("windowactivate", "--sync", editor.window);
  xdotool("key", "--clearmodifiers", "ctrl+s");
  await sleep(500);
  return readFileSync(editor.file, "utf8");
}
