import { act, fireEvent } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { answerStart, type FakeShell, installFakeShell } from "../../test/fakeShell";
import { renderMainWindow } from "../../test/mainWindow";

describe("the home view", () => {
  let shell: FakeShell;
  beforeEach(() => {
    vi.useFakeTimers();
    shell = installFakeShell();
    answerStart(shell, {
      app: { ui_scale: 1, window_mode: "always_tray" },
      promptbar_clipboard_mode: "merge",
      promptbar_execution_mode: "paste",
      routing_defaults: { default_llm_connection_id: "c1" },
    });
    for (const command of ["close_splash", "check_config_status", "set_window_mode", "set_close_on_x"])
      shell.answer(command, null);
    shell.answer("clamp_main_window_to_screen", null);
    shell.answer("get_connections", [
      {
        connection_id: "c1",
        display_name: "Main",
        provider_id: "openai",
        capabilities: ["llm"],
        model_id: "m",
      },
    ]);
    shell.answer("get_clipboard_preview", { content_type: "audio", preview: "clip.wav", char_count: 0 });
    shell.answer("execute_quick_prompt", { result: "done" });
  });
  afterEach(() => vi.useRealTimers());

  const mount = async () => {
    const view = renderMainWindow();
    await act(() => vi.advanceTimersByTimeAsync(50));
    return view;
  };

  it("runs a typed prompt whole on Enter, steps aside to paste, and warns that audio is left out", async () => {
    const view = await mount();
    const input = view.getByRole("textbox", { name: "placeholder.prompt_input" });
    const prompt = "Rewrite this sentence so that it reads more kindly please";
    fireEvent.change(input, { target: { value: prompt } });
    fireEvent.keyDown(input, { key: "Enter" });
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(shell.callsOf("execute_quick_prompt").map((call) => call.args)).toEqual([
      {
        request: {
          prompt_text: prompt,
          label: prompt.slice(0, 40),
          execution_mode: "paste",
          clipboard_mode: "merge",
          user_text: null,
        },
      },
    ]);
    expect(shell.windowCalls).toContain("hide");
    expect(view.getByRole("alert").textContent).toBe("warning.clipboard.non_text_ignored");
    view.unmount();
  });

  it("runs nothing without text when the clipboard is left out", async () => {
    shell.answer("get_settings", { app: { ui_scale: 1 }, promptbar_clipboard_mode: "exclude" });
    shell.answer("get_clipboard_preview", { content_type: "text", preview: "hello", char_count: 5 });
    const view = await mount();
    fireEvent.keyDown(view.getByRole("textbox", { name: "placeholder.prompt_input" }), { key: "Enter" });
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(shell.callsOf("execute_quick_prompt")).toEqual([]);
    expect(view.getByRole("button", { name: "label.ai_paste" }).hasAttribute("disabled")).toBe(true);
    view.unmount();
  });

  it("names a card's triggers as the trigger editor does: the mouse button by its own text, a double tap as one", async () => {
    shell.answer("get_actions", [
      {
        id: "fix",
        name: "Fix grammar",
        mode: "ai_transform",
        enabled: true,
        capability_requirements: [],
        direct_hotkey: "<ctrl>+<shift>+k",
        mouse_trigger: "alt+x1",
      },
      {
        id: "twice",
        name: "Twice",
        mode: "static_text_paste",
        enabled: true,
        capability_requirements: [],
        direct_hotkey: "<ctrl>+c",
        direct_hotkey_double_tap: true,
      },
    ]);
    const view = await mount();
    const [triggers, twice] = view.container.querySelectorAll(".card-triggers");
    const badges = (element?: Element) =>
      [...(element?.querySelectorAll("kbd") ?? [])].map((b) => b.textContent);
    expect(badges(triggers)).toEqual(["Ctrl", "Shift", "K", "Alt", "label.mouse_back"]);
    expect(triggers?.querySelector(".card-triggers__or:not(.is-hidden)")?.textContent).toBe("/");
    // A double tap reads as the chord, a comma and its last key again.
    expect(twice?.textContent).toBe("CtrlC,C");
    view.unmount();
  });

  it("shows a failed run as the toast and leaves the window usable", async () => {
    shell.refuse("execute_quick_prompt", "Quota exceeded");
    shell.answer("get_clipboard_preview", { content_type: "text", preview: "hello", char_count: 5 });
    vi.spyOn(console, "error").mockImplementation(() => {});
    const view = await mount();
    fireEvent.click(view.getByRole("button", { name: "label.ai_paste" }));
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(view.getByRole("alert").textContent).toBe("Quota exceeded");
    expect(view.getByRole("button", { name: "label.ai_paste" }).hasAttribute("disabled")).toBe(false);
    view.unmount();
  });
});
