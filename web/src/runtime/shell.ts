/**
 * What the native shell puts on `window.shell` in every page, before the page's own scripts run.
 * Views do not use it directly: they go through `ipc`, `events` and `currentWindow`.
 */
export interface Shell {
  /** The label of the window that shows this page. */
  readonly label: string;
  /** Resolves with the command's JSON answer; rejects with its error text, a plain string. */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** The handler gets the payload. Resolves with the function that stops listening. */
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  /** Reaches the core and every window, this one included. A missing payload arrives as null. */
  emit(event: string, payload?: unknown): Promise<void>;
  /** Reaches only the window with that label. */
  emitTo(label: string, event: string, payload?: unknown): Promise<void>;
  readonly window: ShellWindow;
}

/** The operations on a page's own window. Each resolves once it has been carried out. */
export interface ShellWindow {
  show(): Promise<void>;
  hide(): Promise<void>;
  /** A close request: for the main window the core decides between quitting, hiding and minimising. */
  close(): Promise<void>;
  minimize(): Promise<void>;
  unminimize(): Promise<void>;
  setFocus(): Promise<void>;
  /** The inner size in logical pixels, which the zoom does not affect. */
  setSize(width: number, height: number): Promise<void>;
  setZoom(factor: number): Promise<void>;
  /** Lets the mouse button that is down move the window. */
  startDragging(): Promise<void>;
  /** Lets the mouse button that is down resize the window. */
  startResizeDragging(direction: ResizeDirection): Promise<void>;
  /** While true, mouse input passes through the window to what lies below. */
  setIgnoreCursorEvents(ignore: boolean): Promise<void>;
  /** Flashes the taskbar button; null withdraws the request. */
  requestUserAttention(kind: "informational" | null): Promise<void>;
  /** Follows files dragged onto the window. Resolves with the function that stops following. */
  onFileDrop(handler: (event: FileDropEvent) => void): Promise<() => void>;
}

export type ResizeDirection =
  "North" | "South" | "East" | "West" | "NorthEast" | "NorthWest" | "SouthEast" | "SouthWest";

/** `paths` are absolute local paths. */
export type FileDropEvent = { type: "enter" | "drop"; paths: string[] } | { type: "leave" };

declare global {
  interface Window {
    shell: Shell;
  }
}

/** The window that shows this page. */
export function currentWindow(): ShellWindow {
  return window.shell.window;
}
