import { act, fireEvent, render, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AppProvider } from "../runtime/AppProvider";
import type { ActionDefinition } from "../runtime/records";
import { answerStart, type FakeShell, installFakeShell } from "../test/fakeShell";
import { AppShell } from "./AppShell";
import { handOverFocus } from "./handOverFocus";
import { paneTheme } from "./paneTheme";
import { toastFromActionError } from "./useActionToast";
import { useStartupChecks } from "./useStartupChecks";
import { useWindowSizing } from "./useWindowSizing";
import { visibleActions, windowSize } from "./windowSize";

const home = {
  previousScale: 1,
  wizardShown: false,
  settingsShown: false,
  tourShown: false,
  settingsContentHeight: 0,
};

describe("the window's size", () => {
  it("follows what the window shows", () => {
    for (const [name, input, height] of [
      ["home, no actions", { ...home, scale: 1, visibleActionCount: 0 }, 221],
      ["home, five actions", { ...home, scale: 1, visibleActionCount: 5 }, 471],
      ["home, eight actions", { ...home, scale: 1, visibleActionCount: 8 }, 471],
      ["home, scaled", { ...home, scale: 1.4, visibleActionCount: 5 }, 659],
      ["home with a tour", { ...home, scale: 1, visibleActionCount: 1, tourShown: true }, 700],
      ["wizard", { ...home, scale: 1, visibleActionCount: 3, wizardShown: true }, 600],
      [
        "settings, measured",
        { ...home, scale: 1, visibleActionCount: 0, settingsShown: true, settingsContentHeight: 400 },
        427,
      ],
      [
        "settings, tall",
        { ...home, scale: 1, visibleActionCount: 0, settingsShown: true, settingsContentHeight: 900 },
        800,
      ],
      [
        "settings, scale just changed",
        { ...home, scale: 1.5, visibleActionCount: 0, settingsShown: true, settingsContentHeight: 400 },
        870,
      ],
    ] as const)
      expect(windowSize(input).height, name).toBe(height);
    expect(windowSize({ ...home, scale: 1.25, visibleActionCount: 0 }).width).toBe(675);
  });

  it("counts each shown action once, where it first appears, as its last record", () => {
    const action = (id: string, name: string, enabled = true, hidden = false) =>
      ({ id, name, enabled, hidden }) as ActionDefinition;
    const shown = visibleActions([
      action("a", "first"),
      action("b", "off", false),
      action("c", "hidden", true, true),
      action("d", "d"),
      action("a", "second"),
    ]);
    expect(shown.map((a) => `${a.id}:${a.name}`)).toEqual(["a:second", "d:d"]);
  });
});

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

  const mount = () =>
    render(
      <AppProvider hash="">
        <AppShell />
      </AppProvider>,
    );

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

describe("stepping aside for a paste", () => {
  it("hides or minimises by the window mode, and undoes what the mode asks", async () => {
    vi.useFakeTimers();
    for (const [mode, before, after] of [
      ["always_tray", ["hide"], []],
      [
        "always_taskbar",
        ["minimize", 'requestUserAttention("informational")'],
        ["requestUserAttention(null)"],
      ],
      [
        "usually_tray",
        ["minimize", 'requestUserAttention("informational")'],
        ["requestUserAttention(null)", "hide"],
      ],
    ] as const) {
      const shell = installFakeShell();
      const stepping = handOverFocus(window.shell.window, mode, true);
      await vi.advanceTimersByTimeAsync(200);
      const restore = await stepping;
      expect(shell.windowCalls, mode).toEqual(before);
      await restore();
      expect(shell.windowCalls.slice(before.length), mode).toEqual(after);
    }
    const shell = installFakeShell();
    await (await handOverFocus(window.shell.window, "usually_tray", false))();
    expect(shell.windowCalls).toEqual([]);
    vi.useRealTimers();
  });
});

describe("automatic resizing", () => {
  it("resizes once more after it is turned off, while the zoom still follows the scale", async () => {
    const shell = installFakeShell();
    shell.answer("clamp_main_window_to_screen", null);
    const state = { ...home, scale: 1, visibleActionCount: 0, autoResize: true, ready: true };
    const { rerender } = renderHook((props: typeof state) => useWindowSizing(props, () => {}), {
      initialProps: state,
    });
    rerender({ ...state, autoResize: false, visibleActionCount: 2 });
    rerender({ ...state, autoResize: false, settingsShown: true });
    rerender({ ...state, autoResize: false, settingsShown: true, scale: 2 });
    await act(() => Promise.resolve());
    expect(shell.windowCalls).toEqual([
      "setZoom(1)",
      "setSize(540, 221)",
      "setZoom(1)",
      "setSize(540, 321)",
      "setZoom(1)",
      "setZoom(2)",
    ]);
    expect(shell.callsOf("clamp_main_window_to_screen").map((call) => call.args)).toEqual([
      { logicalW: 540, logicalH: 221 },
      { logicalW: 540, logicalH: 321 },
    ]);
  });
});

describe("the checks of a program start", () => {
  const settings = (patch: object) =>
    ({
      setup_wizard_dismissed: false,
      post_wizard_tour_pending: false,
      app: { unattended_update: false },
      ...patch,
    }) as never;
  const update = {
    version: "1.0.3",
    notes: "",
    date: "",
    download_url: "https://x/setup.exe",
    allow_unsigned: true,
  };

  it("checks for an update three seconds after connecting, and installs it only when unattended", async () => {
    vi.useFakeTimers();
    for (const unattended of [false, true]) {
      const shell = installFakeShell();
      shell.answer("check_for_update", update);
      shell.answer("install_update", null);
      const offered: unknown[] = [];
      const input = {
        status: "initializing" as const,
        settings: settings({ app: { unattended_update: unattended } }),
        providerCount: 0,
        connectionCount: 0,
        updateSetting: async () => ({}) as never,
        openWizard: () => {},
        startPostWizardTour: () => false,
        offerUpdate: (found: unknown) => offered.push(found),
      };
      const { rerender, unmount } = renderHook((props: typeof input) => useStartupChecks(props), {
        initialProps: input,
      });
      rerender({ ...input, status: "connected" as never });
      await act(() => vi.advanceTimersByTimeAsync(2999));
      expect(shell.callsOf("check_for_update")).toHaveLength(0);
      await act(() => vi.advanceTimersByTimeAsync(1));
      rerender({ ...input, status: "offline" as never });
      rerender({ ...input, status: "connected" as never });
      await act(() => vi.advanceTimersByTimeAsync(5000));
      expect(shell.callsOf("check_for_update")).toHaveLength(1);
      expect(shell.callsOf("install_update").map((c) => c.args)).toEqual(
        unattended ? [{ downloadUrl: "https://x/setup.exe", allowUnsigned: true }] : [],
      );
      expect(offered).toEqual(unattended ? [] : [update]);
      unmount();
    }
    vi.useRealTimers();
  });

  it("opens the wizard on a first start, or the tour a finished wizard left pending, once", () => {
    for (const [name, stored, connections, expected] of [
      ["first start", {}, 0, ["wizard"]],
      ["wizard dismissed", { setup_wizard_dismissed: true }, 0, []],
      ["tour pending", { post_wizard_tour_pending: true }, 1, ["tour", "patch false"]],
      ["nothing pending", {}, 2, []],
    ] as const) {
      const done: string[] = [];
      const input = {
        status: "connected" as const,
        settings: settings(stored),
        providerCount: 0,
        connectionCount: connections,
        updateSetting: async (patch: object) => {
          done.push(`patch ${Object.values(patch).join()}`);
          return {} as never;
        },
        openWizard: () => done.push("wizard"),
        startPostWizardTour: () => done.push("tour") > 0,
        offerUpdate: () => {},
      };
      installFakeShell().refuse("check_for_update", "not built");
      const { rerender, unmount } = renderHook((props: typeof input) => useStartupChecks(props), {
        initialProps: input,
      });
      expect(done, `${name}: waits for the providers`).toEqual([]);
      rerender({ ...input, providerCount: 3 });
      rerender({ ...input, providerCount: 4, settings: settings(stored) });
      expect(done, name).toEqual(expected);
      unmount();
    }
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
    const view = render(
      <AppProvider hash="">
        <AppShell />
      </AppProvider>,
    );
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
