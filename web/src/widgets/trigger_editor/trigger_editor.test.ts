import { describe, expect, it } from "vitest";
import type { ActionDefinition, SettingsSchema } from "../../runtime/records";
import { installFakeShell } from "../../test/fakeShell";
import { findTriggerConflict, resolveTriggerConflict, type TriggerSnapshot } from "./conflict";
import { mouseTriggerOf } from "./MouseTriggerEditorDialog";
import {
  canonicalHotkey,
  chordOf,
  hotkeysEqual,
  isSystemShortcut,
  keyDisplayName,
  keyToken,
  mouseTriggersEqual,
} from "./triggers";

describe("trigger strings", () => {
  it("orders modifiers first and compares canonical forms", () => {
    for (const [input, canonical] of [
      ["v+<shift>+<ctrl>", "<ctrl>+<shift>+v"],
      [" <alt> + + <cmd>+x ", "<cmd>+<alt>+x"],
      ["<ctrl>+<ctrl>+a", "<ctrl>+a"],
      ["", null],
      [" + ", null],
    ] as const)
      expect(canonicalHotkey(input)).toBe(canonical);
    expect(hotkeysEqual("<shift>+<ctrl>+v", "<ctrl>+<shift>+v")).toBe(true);
    expect(hotkeysEqual("", "")).toBe(false);
    expect(mouseTriggersEqual("left+ctrl", "ctrl+left")).toBe(true);
    expect(mouseTriggersEqual("ctrl+x1", "ctrl+x2")).toBe(false);
  });

  it("reads keys by their physical position and names them on badges", () => {
    for (const [key, code, token] of [
      ["Shift", "ShiftLeft", "<shift>"],
      ["Meta", "MetaLeft", "<cmd>"],
      ["ü", "KeyY", "y"],
      ["F5", "F5", "<f5>"],
      ["7", "Numpad7", "7"],
      ["Escape", "Escape", "<esc>"],
      ["PageUp", "PageUp", "<page_up>"],
      [" ", "Space", "<space>"],
      ["#", "Backslash", "#"],
      ["Dead", "Quote", null],
    ] as const)
      expect(keyToken(key, code)).toBe(token);
    expect(["<ctrl>", "page_up", "up", "f12", "q", "menu"].map(keyDisplayName)).toEqual([
      "Ctrl",
      "PgUp",
      "↑",
      "F12",
      "Q",
      "Menu",
    ]);
  });

  it("grows a chord with each new key, modifiers kept in front", () => {
    expect(chordOf(["<shift>", "<ctrl>", "v"])).toBe("<ctrl>+<shift>+v");
    expect(chordOf(["<shift>", "<ctrl>", "v", "b"])).toBe("<ctrl>+<shift>+v+b");
    expect(isSystemShortcut("<CTRL>+C")).toBe(true);
    expect(isSystemShortcut("<ctrl>+<shift>+c")).toBe(false);
  });

  it("takes no right click and no bare left click as a mouse trigger", () => {
    const press = (button: number, mods: Partial<Record<"ctrlKey" | "altKey" | "shiftKey", boolean>> = {}) =>
      mouseTriggerOf({ button, ctrlKey: false, altKey: false, shiftKey: false, ...mods });
    expect(press(2)).toEqual({ warning: "label.mouse_unsupported_right" });
    expect(press(0)).toEqual({ warning: "label.mouse_unsupported_bare_left" });
    expect(press(3, { altKey: true, ctrlKey: true })).toEqual({ trigger: "ctrl+alt+x1" });
    expect(press(1)).toEqual({ trigger: "middle" });
  });
});

const action = (id: string, hotkey?: string, mouse?: string) =>
  ({ id, name: `Action ${id}`, direct_hotkey: hotkey, mouse_trigger: mouse }) as ActionDefinition;

function snapshot(overrides: Partial<SettingsSchema> = {}): TriggerSnapshot {
  return {
    actions: [action("a", "<ctrl>+<alt>+t"), action("b", undefined, "ctrl+x1")],
    settings: {
      actions: {
        main_trigger: {
          hotkey: "<ctrl>+<shift>+v",
          double_tap: true,
          second_v_timeout_ms: 400,
          mouse_trigger: "alt+middle",
        },
      },
      prompt_library_hotkey: "<ctrl>+<alt>+p",
      prompt_library_mouse_trigger: null,
      chat_hotkey: "<ctrl>+<alt>+c",
      chat_mouse_trigger: null,
      repaste_hotkey: null,
      repaste_mouse_trigger: null,
      ...overrides,
    } as SettingsSchema,
  };
}

function must<T>(value: T | null | undefined): T {
  if (value === null || value === undefined) throw new Error("expected a conflict");
  return value;
}

describe("trigger conflicts", () => {
  it("finds the owner that already uses a trigger, never the owner being edited", async () => {
    const found = await findTriggerConflict(
      "<alt>+<ctrl>+c",
      "direct_hotkey",
      { source: "prompt_library" },
      snapshot(),
    );
    expect(found).toMatchObject({ conflictSource: "chat", warnKey: "warn.hotkey_used_by_chat" });
    expect(resolveTriggerConflict(must(found), "direct_hotkey")).toEqual({
      settingsPatch: { chat_hotkey: null },
      actionClearId: null,
    });

    const byAction = await findTriggerConflict("x1+ctrl", "mouse_trigger", { source: "chat" }, snapshot());
    expect(byAction).toMatchObject({ conflictSource: "action", actionId: "b", actionName: "Action b" });
    expect(resolveTriggerConflict(must(byAction), "mouse_trigger").actionClearId).toBe("b");

    expect(
      await findTriggerConflict("<ctrl>+<alt>+t", "direct_hotkey", { source: "action", id: "a" }, snapshot()),
    ).toBeNull();
  });

  it("lets the main trigger keep its hotkey but give up its mouse trigger", async () => {
    const hotkey = await findTriggerConflict(
      "<ctrl>+<shift>+v",
      "direct_hotkey",
      { source: "action", id: "a" },
      snapshot(),
    );
    expect(hotkey?.warnKey).toBe("warn.hotkey_used_by_main_trigger");
    expect(resolveTriggerConflict(must(hotkey), "direct_hotkey")).toEqual({
      settingsPatch: {},
      actionClearId: null,
    });

    const mouse = await findTriggerConflict(
      "alt+middle",
      "mouse_trigger",
      { source: "action", id: "a" },
      snapshot(),
    );
    const patch = resolveTriggerConflict(must(mouse), "mouse_trigger").settingsPatch;
    expect(patch.actions?.main_trigger).toEqual({
      hotkey: "<ctrl>+<shift>+v",
      double_tap: true,
      second_v_timeout_ms: 400,
      mouse_trigger: null,
    });
  });

  describe("without a snapshot", () => {
    it("reads the actions and settings afresh", async () => {
      const shell = installFakeShell();
      const { actions, settings } = snapshot();
      shell.answer("get_actions", actions);
      shell.answer("get_settings", settings);
      const found = await findTriggerConflict("<ctrl>+<alt>+p", "direct_hotkey", { source: "chat" });
      expect(found?.conflictSource).toBe("prompt_library");
      expect(found?.freshSettings.chat_hotkey).toBe("<ctrl>+<alt>+c");
    });
  });
});
