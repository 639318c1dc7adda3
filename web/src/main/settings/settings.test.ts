import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ActionDefinition, SettingsPatch, SettingsSchema } from "../../runtime/records";
import { type FakeShell, installFakeShell } from "../../test/fakeShell";
import {
  saveActionTrigger,
  saveMainHotkey,
  saveRootTrigger,
  type TriggerSaveContext,
} from "../../widgets/trigger_editor/triggerSaves";
import { displayTypePatch } from "../shared/settingsValues";
import { conflictingRows } from "./TriggerTable";

describe("settings values", () => {
  it("gives chat displays at least ten seconds, leaving 0 alone", () => {
    expect(displayTypePatch("chat", 5)).toEqual({
      promptbar_overlay_display_type: "chat",
      promptbar_overlay_duration_secs: 10,
    });
    expect(displayTypePatch("sidebar_chat", 0)).toEqual({ promptbar_overlay_display_type: "sidebar_chat" });
    expect(displayTypePatch("popup", 5)).toEqual({ promptbar_overlay_display_type: "popup" });
  });
});

describe("the trigger table's marking", () => {
  it("marks every row whose hotkey or mouse trigger another row uses", () => {
    const marked = conflictingRows([
      { id: "main", hotkey: "<ctrl>+<shift>+v", doubleTap: true, mouse: null },
      { id: "chat", hotkey: "<shift>+<ctrl>+v", doubleTap: false, mouse: null },
      { id: "repaste", hotkey: null, doubleTap: false, mouse: "ctrl+x1" },
      { id: "a", hotkey: "<ctrl>+q", doubleTap: false, mouse: "x1+ctrl" },
      { id: "b", hotkey: null, doubleTap: false, mouse: null },
    ]);
    expect([...marked].sort()).toEqual(["a", "chat", "main", "repaste"]);
  });
});

const settings = {
  actions: {
    main_trigger: {
      hotkey: "<ctrl>+<shift>+v",
      double_tap: true,
      second_v_timeout_ms: 400,
      mouse_trigger: null,
    },
  },
  prompt_library_hotkey: null,
  prompt_library_mouse_trigger: null,
  chat_hotkey: "<ctrl>+<alt>+c",
  chat_mouse_trigger: null,
  repaste_hotkey: null,
  repaste_mouse_trigger: null,
} as unknown as SettingsSchema;
const action = {
  id: "a",
  name: "Fix",
  direct_hotkey: "<ctrl>+<alt>+f",
  direct_hotkey_double_tap: false,
} as ActionDefinition;

describe("saving a trigger", () => {
  let shell: FakeShell;
  let patches: SettingsPatch[];
  let ctx: TriggerSaveContext & { close: ReturnType<typeof vi.fn>; showAlert: ReturnType<typeof vi.fn> };
  let confirmNow: () => void;
  beforeEach(() => {
    shell = installFakeShell();
    shell.answer("get_actions", [action]);
    shell.answer("get_settings", settings);
    shell.answer("update_action", ({ action }: Record<string, unknown>) => action);
    patches = [];
    confirmNow = () => {};
    ctx = {
      t: (key) => (key === "warn.hotkey_used_by_action" ? "Used by {action_name}" : key),
      updateSetting: vi.fn(async (patch: SettingsPatch) => {
        patches.push(patch);
        return settings;
      }),
      refreshData: vi.fn(async () => {}),
      showAlert: vi.fn(),
      showConfirm: vi.fn((_message: string, onConfirm: () => void) => {
        confirmNow = onConfirm;
      }),
      close: vi.fn(),
    };
  });
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

  it("moves the chat window's hotkey to the prompt library in one patch once confirmed", async () => {
    await saveRootTrigger(ctx, "prompt_library", "direct_hotkey", "<alt>+<ctrl>+c", true);
    expect(ctx.close).toHaveBeenCalled();
    expect(ctx.showConfirm).toHaveBeenCalledWith("warn.hotkey_used_by_chat", expect.any(Function));
    expect(patches).toEqual([]);
    confirmNow();
    await settle();
    expect(patches).toEqual([
      { chat_hotkey: null, prompt_library_hotkey: "<alt>+<ctrl>+c", prompt_library_hotkey_double_tap: true },
    ]);
    expect(ctx.refreshData).toHaveBeenCalled();
  });

  it("clears the action that held the trigger and names it in the question", async () => {
    await saveRootTrigger(ctx, "repaste", "direct_hotkey", "<ctrl>+<alt>+f");
    expect(ctx.showConfirm).toHaveBeenCalledWith("Used by Fix", expect.any(Function));
    confirmNow();
    await settle();
    const [cleared] = shell.callsOf("update_action");
    expect(cleared?.args.action).not.toHaveProperty("direct_hotkey");
    expect(patches).toEqual([{ repaste_hotkey: "<ctrl>+<alt>+f", repaste_hotkey_double_tap: false }]);
  });

  it("gives an action the main trigger's hotkey while the main trigger keeps it", async () => {
    await saveActionTrigger(ctx, action, "direct_hotkey", "<ctrl>+<shift>+v");
    confirmNow();
    await settle();
    expect(patches).toEqual([]);
    expect(shell.callsOf("update_action").map((call) => call.args.action)).toEqual([
      { ...action, direct_hotkey: "<ctrl>+<shift>+v", direct_hotkey_double_tap: false },
    ]);
  });

  it("saves a free trigger at once, and keeps the editor open when the save is refused", async () => {
    await saveRootTrigger(ctx, "chat", "direct_hotkey", null);
    expect(patches).toEqual([{ chat_hotkey: null, chat_hotkey_double_tap: false }]);
    expect(ctx.close).toHaveBeenCalledTimes(1);

    ctx.updateSetting = vi.fn(async () => Promise.reject("disk full"));
    await saveRootTrigger(ctx, "chat", "direct_hotkey", "<ctrl>+<alt>+k");
    expect(ctx.showAlert).toHaveBeenCalledWith("error.save_hotkey_failed");
    expect(ctx.close).toHaveBeenCalledTimes(1);
  });

  it("never deletes the main trigger's hotkey; only its tap mode changes", async () => {
    await saveMainHotkey(ctx, settings, null, false);
    expect(patches).toEqual([
      { actions: { main_trigger: { ...settings.actions.main_trigger, double_tap: false } } },
    ]);
    expect(ctx.close).toHaveBeenCalled();
  });

  it("saves nothing and keeps the editor when the conflict check cannot read", async () => {
    shell.refuse("get_settings", "offline");
    await saveRootTrigger(ctx, "chat", "direct_hotkey", "<ctrl>+<alt>+k");
    expect(patches).toEqual([]);
    expect(ctx.close).not.toHaveBeenCalled();
    expect(ctx.showAlert).not.toHaveBeenCalled();
  });
});
