import { act, fireEvent, render } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AppProvider } from "../runtime/AppProvider";
import { answerStart, type FakeShell, installFakeShell } from "../test/fakeShell";
import { PasteTriggerOverlayPage } from "./pasteTrigger/PasteTriggerOverlayPage";
import { countdownLabel, levelBars } from "./recording/levels";
import { RecordingOverlayPage } from "./recording/RecordingOverlayPage";
import { ResultOverlayPage, tokenLine } from "./result/ResultOverlayPage";
import { applyOverlayAppearance } from "./shared/appearance";

function mount(label: string, page: ReactElement) {
  const shell = installFakeShell(label);
  answerStart(shell);
  for (const command of [
    "hide_result_overlay",
    "cancel_result_overlay_timer",
    "restore_result_foreground",
    "write_clipboard",
    "cancel_pending_paste",
    "cancel_processing",
    "restore_foreground_window",
  ])
    shell.answer(command, null);
  const view = render(<AppProvider hash={`#${label}`}>{page}</AppProvider>);
  return { shell, view };
}

/** Fires an event and lets the page's handlers finish. */
async function fire(shell: FakeShell, event: string, payload: unknown) {
  await act(async () => {
    shell.fire(event, payload);
    await Promise.resolve();
  });
}

afterEach(() => vi.useRealTimers());

describe("an overlay's look", () => {
  it("takes the colours, and the opacity on its background or on the whole page", async () => {
    installFakeShell("result-overlay");
    const target = document.createElement("div");
    await applyOverlayAppearance(
      { popup_scale: 1.2, bg_color: "#102030", opacity: 0.5, box_color: "#abcdef" },
      { opacityTarget: target },
    );
    expect(document.documentElement.style.getPropertyValue("--bg-rgb")).toBe("16, 32, 48");
    expect(document.documentElement.style.getPropertyValue("--glass-border")).toBe("#abcdef");
    expect(target.style.background).toBe("rgba(var(--bg-rgb), 0.46)");
    expect(window.shell.window).toBeDefined();

    await applyOverlayAppearance({ opacity: 0.7, opacity_mode: "full" }, { opacityTarget: target });
    expect(target.style.opacity).toBe("0.7");
    await applyOverlayAppearance({ opacity: 1 }, { opacityTarget: target });
    expect(target.style.opacity).toBe("");
    expect(target.style.background).toBe("rgb(var(--bg-rgb))");
  });
});

describe("the result pop-up", () => {
  it("shows the text and the token line, answers, and copies on a click", async () => {
    const { shell, view } = mount("result-overlay", <ResultOverlayPage />);
    shell.answer("get_ui_text", { "label.unit_tok": "tok" });
    await act(async () => {});
    const emitted = vi.spyOn(window.shell, "emit");
    await fire(shell, "result-overlay-show", {
      text: "Guten Tag",
      total_tokens: 42,
      prompt_tokens: 12,
      completion_tokens: 30,
      popup_scale: 1.4,
    });
    expect(view.getByText("Guten Tag")).toBeTruthy();
    expect(view.getByText("12+30=42 tok")).toBeTruthy();
    expect(emitted).toHaveBeenCalledWith("overlay-ready", { label: "result-overlay" });
    expect(shell.windowCalls).toContain("setZoom(1.4)");

    const text = view.getByText("Guten Tag");
    fireEvent.mouseDown(text, { screenX: 10, screenY: 10 });
    fireEvent.mouseMove(text, { screenX: 14, screenY: 10 });
    fireEvent.mouseUp(text, { screenX: 14, screenY: 10 });
    expect(shell.callsOf("write_clipboard")).toEqual([
      { command: "write_clipboard", args: { text: "Guten Tag" } },
    ]);

    fireEvent.mouseDown(text, { screenX: 10, screenY: 10 });
    fireEvent.mouseMove(text, { screenX: 16, screenY: 10 });
    fireEvent.mouseUp(text, { screenX: 16, screenY: 10 });
    expect(shell.callsOf("write_clipboard")).toHaveLength(1);
    expect(shell.windowCalls).toContain("startDragging");

    fireEvent.click(view.getByLabelText("label.close"));
    expect(shell.callsOf("write_clipboard")).toHaveLength(1);
    expect(shell.callsOf("hide_result_overlay")).toHaveLength(1);
    expect(shell.callsOf("restore_result_foreground")).toHaveLength(1);
  });

  it("counts down and hides itself, unless paused", async () => {
    vi.useFakeTimers();
    const { shell, view } = mount("result-overlay", <ResultOverlayPage />);
    await act(async () => {});
    await fire(shell, "result-overlay-show", { text: "x", duration_secs: 3 });
    expect(view.getByText("3s")).toBeTruthy();
    await act(async () => vi.advanceTimersByTime(3000));
    expect(shell.callsOf("hide_result_overlay")).toHaveLength(1);

    await fire(shell, "result-overlay-show", { text: "y", duration_secs: 5 });
    fireEvent.click(view.getByLabelText("overlay.btn.pause"));
    fireEvent.click(view.getByLabelText("overlay.btn.pause"));
    await act(async () => vi.advanceTimersByTime(10000));
    expect(shell.callsOf("cancel_result_overlay_timer")).toHaveLength(1);
    expect(shell.callsOf("hide_result_overlay")).toHaveLength(1);
  });

  it("shows no token line without a total", () => {
    expect(tokenLine({ prompt_tokens: 3, completion_tokens: 4, total_tokens: 0 }, "tok")).toBeNull();
    expect(tokenLine({ total_tokens: 9 }, "jetons")).toBe("0+0=9 jetons");
  });
});

describe("the paste-trigger countdown", () => {
  it("shows the seconds left and cancels on Escape", async () => {
    const { shell, view } = mount("paste-trigger-overlay", <PasteTriggerOverlayPage />);
    await act(async () => {});
    const emitted = vi.spyOn(window.shell, "emit");
    await fire(shell, "paste-trigger-show", {
      message: "Press Enter to paste",
      ready_label: "Result ready",
      countdown: 0,
    });
    expect(view.getByText("Press Enter to paste")).toBeTruthy();
    expect(emitted).toHaveBeenCalledWith("overlay-ready", { label: "paste-trigger-overlay" });
    expect(view.container.querySelector("#glass.visible")).toBeTruthy();
    expect(view.queryByText(/\ds$/)).toBeNull();
    await fire(shell, "paste-trigger-countdown", { remaining: 5 });
    expect(view.getByText("5s")).toBeTruthy();
    await fire(shell, "paste-trigger-countdown", { remaining: 0 });
    expect(view.queryByText(/\ds$/)).toBeNull();

    fireEvent.keyDown(window, { key: "Escape" });
    expect(shell.callsOf("cancel_pending_paste")).toHaveLength(1);
  });
});

describe("the recording indicator", () => {
  it("cancels a recording with the main window, and a run only in the core", async () => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    const { shell, view } = mount("recording-overlay", <RecordingOverlayPage />);
    await act(async () => {});
    const emitted = vi.spyOn(window.shell, "emit");
    await fire(shell, "overlay-state", { state: "recording", scale: 1.4 });
    expect(emitted).toHaveBeenCalledWith("overlay-ready", { label: "recording-overlay" });
    fireEvent.click(view.getByLabelText("overlay.btn.cancel"));
    expect(emitted).toHaveBeenCalledWith("overlay-cancel", {});
    expect(shell.callsOf("restore_foreground_window")).toHaveLength(1);

    await fire(shell, "overlay-state", "stopping");
    await fire(shell, "overlay-countdown", { remaining: 30 });
    expect(view.queryByText("0:30")).toBeNull();
    expect(shell.windowCalls).toContain("setIgnoreCursorEvents(true)");

    await fire(shell, "overlay-state", { state: "processing" });
    fireEvent.click(view.getByLabelText("overlay.btn.cancel"));
    expect(shell.callsOf("cancel_processing")).toHaveLength(2);
    expect(shell.callsOf("restore_foreground_window")).toHaveLength(1);
  });

  it("draws levels and the time left", () => {
    expect(countdownLabel(59)).toEqual({ text: "0:59", warning: true });
    expect(countdownLabel(61)).toEqual({ text: "1:01", warning: false });
    const [loud, quiet] = levelBars([1, 0], "recording", 100, 60);
    expect(loud).toMatchObject({ y: 30 - 25.5, height: 51, color: "rgba(59, 130, 246, 1)" });
    expect(quiet?.height).toBe(0);
    expect(levelBars([1], "paused", 100, 60)[0]?.color).toBe("rgba(140, 140, 160, 0.4)");
  });
});
