import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { ActionDefinition } from "../runtime/records";
import { installFakeShell } from "../test/fakeShell";
import { visibleActions, windowSize } from "./shared/windowSize";
import { useWindowSizing } from "./useWindowSizing";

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
