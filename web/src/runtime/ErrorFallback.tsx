import { Component, type ErrorInfo, type ReactNode } from "react";
import { logError } from "./log";

/** When a view fails while drawing, the window shows one fixed line instead. Nothing retries. */
export class ErrorFallback extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: Error, info: ErrorInfo) {
    logError("ErrorBoundary", `${error.message}${info.componentStack ?? ""}`);
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <p className="error-fallback ty-body" role="alert">
        Something went wrong. Please restart the application.
      </p>
    );
  }
}
