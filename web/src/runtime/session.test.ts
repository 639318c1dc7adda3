import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { answerStart, type FakeShell, installFakeShell } from "../test/fakeShell";
import { windowEvents } from "./bridge";
import { pendingServerVariant } from "./pendingServerVariant";
import { refreshData, startSession, updateSetting } from "./session";
import { type AppState, initialState, reduce, type StoreAction } from "./store";

let shell: FakeShell;
let state: AppState;
let seen: string[];
const dispatch = (action: StoreAction) => {
  seen.push(action.type === "SET_STATUS" ? `${action.type} ${action.payload}` : action.type);
  state = reduce(state, action);
};
let stop: () => void = () => {};

/** Lets pending promises and timers up to `ms` run. */
const advance = (ms = 0) => vi.advanceTimersByTimeAsync(ms);

beforeEach(() => {
  vi.useFakeTimers();
  shell = installFakeShell();
  answerStart(shell);
  state = initialState;
  seen = [];
});
afterEach(() => {
  stop();
  vi.useRealTimers();
});

const start = async (hash = "") => {
  stop = startSession(dispatch, hash).stop;
  await advance();
};

describe("a window's start", () => {
  it("asks after the core's health every 50 ms, 100 times at most, then loads all the same", async () => {
    let healthy = false;
    shell.answer("get_health", () => {
      if (!healthy) throw "state not managed";
      return { status: "ok" };
    });
    await start();
    await advance(50 * 9);
    expect(shell.callsOf("get_health")).toHaveLength(10);
    expect(shell.callsOf("get_actions")).toHaveLength(0);
    healthy = true;
    await advance(50);
    expect(shell.callsOf("get_health")).toHaveLength(11);
    expect(state.status).toBe("connected");

    stop();
    shell.calls.length = 0;
    shell.refuse("get_health", "state not managed");
    state = initialState;
    await start();
    await advance(100 * 50);
    expect(shell.callsOf("get_health")).toHaveLength(100);
    expect(shell.callsOf("get_actions")).toHaveLength(1);
  });

  it("reads offline after a failed first load, connected once it listens, and retries on the next refresh", async () => {
    shell.refuse("get_providers", "providers lock poisoned");
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    await start();
    expect(logged.mock.calls).toEqual([["Failed to refresh data: providers lock poisoned"]]);
    expect(seen).toEqual([
      "SET_STATUS offline",
      "SET_HISTORY",
      "SET_CLIPBOARD_PREVIEW",
      "SET_STATUS connected",
    ]);
    expect(state.settings).toBeNull();

    shell.answer("get_providers", [{ provider_id: "openai" }]);
    shell.fire("refresh", null);
    await advance(300);
    expect(state.providers).toEqual([{ provider_id: "openai" }]);
    expect(state.settings).toEqual({ app: { ui_scale: 1 } });
  });

  it("merges a burst of refreshes into one reload, 300 ms after the last", async () => {
    await start();
    shell.calls.length = 0;
    for (let i = 0; i < 10; i++) {
      shell.fire("refresh", null);
      await advance(250);
    }
    expect(shell.callsOf("get_actions")).toHaveLength(0);
    await advance(50);
    expect(shell.callsOf("get_actions")).toHaveLength(1);
    expect(shell.callsOf("get_history")).toHaveLength(1);
  });

  it("stops listening when the window goes away while it starts", async () => {
    stop = startSession(dispatch, "").stop;
    stop();
    await advance(1000);
    expect(shell.listening("refresh")).toBe(false);
    expect(state.status).toBe("initializing");
  });
});

describe("the core's events", () => {
  const raised = (event: "action-error" | "navigate-home") => {
    const details: unknown[] = [];
    windowEvents.listen(event, (detail) => details.push(detail));
    return details;
  };

  it("brings the main window forward for an error, unless the error asks it not to", async () => {
    await start();
    const errors = raised("action-error");
    shell.fire("action-error", { message: "Quota used up", bring_to_front: false });
    await advance();
    expect(shell.windowCalls).toEqual([]);
    shell.fire("action-error", "No connection");
    await advance();
    expect(shell.windowCalls).toEqual(["show", "unminimize", "setFocus"]);
    expect(errors).toEqual([{ message: "Quota used up", bring_to_front: false }, "No connection"]);

    // A window that cannot come forward still shows the error.
    window.shell.window.show = () => Promise.reject("window is gone");
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    shell.fire("action-error", "Timed out");
    await advance();
    expect(errors.at(-1)).toBe("Timed out");
    expect(logged.mock.calls).toEqual([["Failed to handle action-error event: window is gone"]]);
  });

  it("leaves an overlay window where it is, and the main window's history and clipboard to it", async () => {
    await start("#chat-overlay");
    shell.fire("history-changed", null);
    shell.fire("clipboard-changed", null);
    shell.fire("refresh", null);
    await advance(300);
    expect(shell.callsOf("get_history")).toHaveLength(0);
    expect(shell.callsOf("get_clipboard_preview")).toHaveLength(0);
    expect(shell.callsOf("get_actions")).toHaveLength(2);
    const errors = raised("action-error");
    const home = raised("navigate-home");
    for (const event of ["show-window", "prompt-library-open", "action-error"]) shell.fire(event, "x");
    await advance();
    expect(shell.windowCalls).toEqual([]);
    expect(home).toEqual([]);
    expect(state.promptLibraryStandalone).toBe(false);
    expect(errors).toEqual(["x"]);
  });

  it("shows a notice for six seconds", async () => {
    await start();
    shell.fire("clipboard-secured", null);
    expect(state.globalToast).toBe("toast.clipboard_secured");
    await advance(5999);
    expect(state.globalToast).toBe("toast.clipboard_secured");
    await advance(1);
    expect(state.globalToast).toBeNull();
  });

  it("completes a pending speech-server install once, and only in the main window", async () => {
    shell.answer("whisper_install_complete", { connection_id: "local-whisper" });
    pendingServerVariant.set("cpu");
    await start("#result-overlay");
    shell.fire("whisper-status", { installed: true, downloading: false });
    await advance();
    expect(shell.callsOf("whisper_install_complete")).toHaveLength(0);
    stop();

    await start();
    shell.fire("whisper-status", { installed: true, downloading: true });
    shell.fire("whisper-status", { installed: true, downloading: false });
    shell.fire("whisper-status", { installed: true, downloading: false });
    await advance();
    expect(shell.callsOf("whisper_install_complete")).toEqual([
      { command: "whisper_install_complete", args: { serverVariant: "cpu" } },
    ]);
    expect(pendingServerVariant.take()).toBeNull();
  });
});

describe("changing settings", () => {
  it("keeps the core's whole answer, or shows its refusal and keeps the old settings", async () => {
    await refreshData(dispatch);
    shell.answer("patch_settings", (args: Record<string, unknown>) => ({
      app: { ui_scale: 1 },
      ...(args.patch as object),
    }));
    await updateSetting(dispatch, { hotkey_mode: "passive" });
    expect(state.settings).toEqual({ app: { ui_scale: 1 }, hotkey_mode: "passive" });

    const errors: unknown[] = [];
    windowEvents.listen("action-error", (detail) => errors.push(detail));
    shell.refuse("patch_settings", "Settings are read-only");
    await expect(updateSetting(dispatch, { hotkey_mode: "consume_native" })).rejects.toBe(
      "Settings are read-only",
    );
    expect(errors).toEqual([{ message: "Settings are read-only" }]);
    expect(state.settings).toEqual({ app: { ui_scale: 1 }, hotkey_mode: "passive" });
  });
});
