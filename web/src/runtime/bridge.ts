import type { EventPayloads, WindowEventName, WindowEventPayloads } from "./events";
import "./shell";

/** A function that stops listening. */
export type Unlisten = () => void;

/**
 * Sends a command to the core. Resolves with its JSON answer; rejects with the core's error text. The answer's
 * type is the command's documented answer: the client table in `ipc.ts` names it once per command.
 */
export function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return window.shell.invoke(command, args) as Promise<T>;
}

type EventName = keyof EventPayloads & string;

/** Events of the core and of the other windows. */
export const events = {
  listen<E extends EventName>(event: E, handler: (payload: EventPayloads[E]) => void): Promise<Unlisten> {
    return window.shell.listen(event, (payload) => handler(payload as EventPayloads[E]));
  },

  /** Like `listen`, for the first event only. */
  async once<E extends EventName>(event: E, handler: (payload: EventPayloads[E]) => void): Promise<Unlisten> {
    let done = false;
    let stop: Unlisten = () => {};
    stop = await events.listen(event, (payload) => {
      if (done) return;
      done = true;
      stop();
      handler(payload);
    });
    if (done) stop();
    return stop;
  },

  emit<E extends EventName>(event: E, payload?: EventPayloads[E]): Promise<void> {
    return window.shell.emit(event, payload);
  },

  emitTo<E extends EventName>(label: string, event: E, payload?: EventPayloads[E]): Promise<void> {
    return window.shell.emitTo(label, event, payload);
  },
};

/** Events inside this window, between the store and the views: a document event whose detail is the payload. */
export const windowEvents = {
  raise<E extends WindowEventName>(event: E, detail?: WindowEventPayloads[E]): void {
    document.dispatchEvent(new CustomEvent(event, { detail }));
  },

  listen<E extends WindowEventName>(event: E, handler: (detail: WindowEventPayloads[E]) => void): Unlisten {
    const listener = (e: Event) => handler((e as CustomEvent<WindowEventPayloads[E]>).detail);
    document.addEventListener(event, listener);
    return () => document.removeEventListener(event, listener);
  },
};
