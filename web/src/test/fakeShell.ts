import type { Shell, ShellWindow } from "../runtime/shell";

type Answer = (args: Record<string, unknown>) => unknown;

/**
 * A stand-in for the native shell: commands answer from a table (an unknown one is refused with the core's
 * kind of text), events reach the listeners of this page, and window operations are recorded.
 */
export function installFakeShell(label = "main") {
  const answers = new Map<string, Answer>();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const calls: { command: string; args: Record<string, unknown> }[] = [];
  const windowCalls: string[] = [];

  const record =
    (name: string) =>
    async (...args: unknown[]) => {
      windowCalls.push(args.length ? `${name}(${args.map((a) => JSON.stringify(a)).join(", ")})` : name);
    };
  const shellWindow: ShellWindow = {
    show: record("show"),
    hide: record("hide"),
    close: record("close"),
    minimize: record("minimize"),
    unminimize: record("unminimize"),
    setFocus: record("setFocus"),
    setSize: record("setSize"),
    setZoom: record("setZoom"),
    startDragging: record("startDragging"),
    startResizeDragging: record("startResizeDragging"),
    setIgnoreCursorEvents: record("setIgnoreCursorEvents"),
    requestUserAttention: record("requestUserAttention"),
    onFileDrop: async () => () => {},
  };

  const deliver = (event: string, payload: unknown) => {
    for (const handler of [...(listeners.get(event) ?? [])]) handler(payload);
  };
  const shell: Shell = {
    label,
    invoke: async (command, args = {}) => {
      calls.push({ command, args });
      const answer = answers.get(command);
      if (!answer) throw `Unknown command: ${command}`;
      return answer(args);
    },
    listen: async (event, handler) => {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return () => set.delete(handler);
    },
    emit: async (event, payload) => deliver(event, payload ?? null),
    emitTo: async (target, event, payload) => {
      if (target === label) deliver(event, payload ?? null);
    },
    window: shellWindow,
  };
  window.shell = shell;

  return {
    calls,
    windowCalls,
    /** Sets how a command answers; a function that throws is a refusal with that text. */
    answer(command: string, answer: Answer | unknown) {
      answers.set(command, typeof answer === "function" ? (answer as Answer) : () => structuredClone(answer));
    },
    refuse(command: string, text: string) {
      answers.set(command, () => {
        throw text;
      });
    },
    fire: deliver,
    listening: (event: string) => (listeners.get(event)?.size ?? 0) > 0,
    callsOf: (command: string) => calls.filter((call) => call.command === command),
  };
}

export type FakeShell = ReturnType<typeof installFakeShell>;

/** The core's answers for a window's start, with one action and the settings given. */
export function answerStart(shell: FakeShell, settings: Record<string, unknown> = { app: { ui_scale: 1 } }) {
  shell.answer("get_health", { status: "ok", version: "1.0.2" });
  shell.answer("get_actions", []);
  shell.answer("get_ui_text", { "toast.clipboard_secured": "Clipboard cleared" });
  shell.answer("get_settings", settings);
  shell.answer("get_connections", []);
  shell.answer("get_providers", []);
  shell.answer("get_prompt_library", []);
  shell.answer("get_quick_prompts", []);
  shell.answer("get_history", []);
  shell.answer("get_clipboard_preview", { content_type: "empty", preview: "", char_count: 0 });
  shell.answer("get_user_retry_phrases", { version: 1, share_enabled: false, phrases: [] });
  shell.answer("get_user_strip_phrases", { version: 1, phrases: [] });
}
