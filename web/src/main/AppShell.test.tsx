import { act, fireEvent } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { answerStart, type FakeShell, installFakeShell } from "../test/fakeShell";
import { renderMainWindow } from "../test/mainWindow";
import { paneTheme } from "./paneTheme";
import { toastFromActionError } from "./useActionToast";

describe("the pane's look", () => {
  it("lays the appearance settings over the tokens", () => {
    expect(paneTheme(undefined)).toEqual({ background: "var(--bg-color)", backdropFilter: "none" });
    expect(paneTheme({ ui_opacity: 0.6, ui_color: "#102030" })).toEqual({
      background: "rgba(16, 32, 48, 0.6)",
      backdropFilter: "blur(19px)",
    });
    const full = paneTheme({
      ui_opacity_mode: "full",
      ui_opacity_full: 0.8,
      ui_text_color: "#ffffff",
      ui_color: "#1",
    });
    expect(full).toMatchObject({
      background: "var(--bg-color)",
      opacity: 0.8,
      "--text-primary": "rgb(255, 255, 255)",
      "--text-secondary": "rgba(255, 255, 255, 0.65)",
    });
    expect(paneTheme({ ui_gradient_color_2: "#ff0000" })["--gradient-text-accent"]).toBe(
      "linear-gradient(135deg, var(--text-primary) 0%, rgb(255, 0, 0) 100%)",
    );
  });
});

describe("the action toast", () => {
  it("shows the error's own words where it has them", () => {
    const t = (key: string) => `<${key}>`;
    for (const [payload, expected] of [
      ["No key", { message: "No key", level: "error" }],
      [
        { message: "Slow down", level: "warning" },
        { message: "Slow down", level: "warning" },
      ],
      [
        { key: "warn.catalog_corrupt", level: "warning" },
        { message: "<warn.catalog_corrupt>", level: "warning" },
      ],
      [{ level: "fatal" }, { message: "<error.provider_unavailable>", level: "error" }],
      [null, { message: "<error.provider_unavailable>", level: "error" }],
    ] as const)
      expect(toastFromActionError(payload, t)).toEqual(expected);
  });
});

describe("the main window", () => {
  let shell: FakeShell;
  beforeEach(() => {
    vi.useFakeTimers();
    shell = installFakeShell();
    answerStart(shell, { app: { ui_scale: 1.5, window_mode: "usually_tray" } });
    for (const command of ["close_splash", "check_config_status", "set_window_mode", "set_close_on_x"])
      shell.answer(command, null);
    shell.answer("clamp_main_window_to_screen", null);
  });
  afterEach(() => vi.useRealTimers());

  const mount = renderMainWindow;

  it("takes over from the splash once, at the user's scale", async () => {
    const view = mount();
    await act(() => vi.advanceTimersByTimeAsync(10));
    await act(() => vi.advanceTimersByTimeAsync(9000));
    expect(shell.callsOf("close_splash")).toHaveLength(1);
    expect(shell.windowCalls[0]).toBe("setSize(810, 300)");
    expect(shell.callsOf("set_window_mode")).toEqual([
      { command: "set_window_mode", args: { mode: "usually_tray" } },
    ]);
    view.unmount();
  });

  it("takes over unscaled when the settings are late, and not again when they come", async () => {
    shell.refuse("get_settings", "Settings lock poisoned");
    vi.spyOn(console, "error").mockImplementation(() => {});
    const view = mount();
    await act(() => vi.advanceTimersByTimeAsync(8000));
    expect(shell.callsOf("close_splash")).toHaveLength(1);
    expect(shell.windowCalls).toContain("setSize(540, 200)");
    expect(view.getByRole("status").textContent).toContain("Getting everything ready for you…");

    shell.answer("get_settings", { app: { ui_scale: 1.5 } });
    shell.fire("refresh", null);
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(shell.callsOf("close_splash")).toHaveLength(1);
    expect(view.queryByText("Getting everything ready for you…")).toBeNull();
    view.unmount();
  });
});

describe("settings from another version", () => {
  it("keeps its dialog open until a choice has worked", async () => {
    vi.useFakeTimers();
    const shell = installFakeShell();
    answerStart(shell);
    for (const command of [
      "close_splash",
      "set_window_mode",
      "set_close_on_x",
      "clamp_main_window_to_screen",
    ])
      shell.answer(command, null);
    shell.answer("check_config_status", true);
    shell.refuse("accept_config_incompatibility", "Could not save the settings");
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const view = renderMainWindow();
    await act(() => vi.advanceTimersByTimeAsync(10));
    const dialog = view.getByRole("dialog", { name: "dialog.config_incompatible.title" });
    fireEvent.keyDown(dialog, { key: "Escape" });
    fireEvent.click(dialog.parentElement as Element);
    const proceed = view.getByText("dialog.config_incompatible.option_continue");
    fireEvent.click(proceed);
    expect(
      view
        .getAllByRole("button", { name: /dialog\.config_incompatible/ })
        .every((b) => b.hasAttribute("disabled")),
    ).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(logged.mock.calls).toEqual([["accept_config_incompatibility: Could not save the settings"]]);
    expect(view.getByRole("dialog")).toBeTruthy();

    shell.answer("accept_config_incompatibility", null);
    shell.calls.length = 0;
    fireEvent.click(proceed);
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(view.queryByRole("dialog")).toBeNull();
    expect(shell.callsOf("get_settings")).toHaveLength(1);
    view.unmount();
    vi.useRealTimers();
  });
});
