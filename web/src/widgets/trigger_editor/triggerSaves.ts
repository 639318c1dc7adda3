import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import type { ActionDefinition, SettingsPatch, SettingsSchema } from "../../runtime/records";
import {
  clearActionTrigger,
  conflictMessage,
  findTriggerConflict,
  type RootTriggerOwner,
  resolveTriggerConflict,
  settingsTriggerFields,
  type TriggerKind,
  type TriggerOwner,
} from ".";

/** What a trigger save needs of the view that runs it. */
export interface TriggerSaveContext {
  t: (key: string) => string;
  updateSetting: (patch: SettingsPatch) => Promise<SettingsSchema>;
  refreshData: () => Promise<void>;
  showAlert: (message: string) => void;
  showConfirm: (message: string, onConfirm: () => void) => void;
  /** Closes the editor dialog that answered. */
  close: () => void;
}

interface SaveRequest {
  value: string | null;
  kind: TriggerKind;
  owner: TriggerOwner;
  /** Writes the binding, together with what moving the trigger from its old owner takes in the settings. */
  commit: (conflictPatch: SettingsPatch) => Promise<unknown>;
  failure: { log: string; alertKey: string };
}

/**
 * The one road of every trigger save: a trigger already bound elsewhere is moved only once the user agrees;
 * otherwise the binding is written at once. A failed write keeps the editor open.
 */
export async function saveTrigger(ctx: TriggerSaveContext, request: SaveRequest): Promise<void> {
  const { value, kind, owner, commit, failure } = request;
  const fail = (error: unknown) => {
    logError(failure.log, error);
    ctx.showAlert(ctx.t(failure.alertKey));
  };
  if (value !== null) {
    let conflict: Awaited<ReturnType<typeof findTriggerConflict>>;
    try {
      conflict = await findTriggerConflict(value, kind, owner);
    } catch (error) {
      // Nothing is saved and the editor stays open for another try.
      logError("Trigger conflict check", error);
      return;
    }
    if (conflict) {
      const found = conflict;
      ctx.close();
      ctx.showConfirm(conflictMessage(found, ctx.t), () => {
        const resolution = resolveTriggerConflict(found, kind);
        void (async () => {
          try {
            await clearActionTrigger(resolution, found.freshActions, kind);
            await commit(resolution.settingsPatch);
            await ctx.refreshData();
          } catch (error) {
            fail(error);
          }
        })();
      });
      return;
    }
  }
  try {
    await commit({});
    await ctx.refreshData();
    ctx.close();
  } catch (error) {
    fail(error);
  }
}

/** Chat, repaste or prompt library: a root field of the settings, with its double-tap flag for a hotkey. */
export function saveRootTrigger(
  ctx: TriggerSaveContext,
  owner: RootTriggerOwner,
  kind: TriggerKind,
  value: string | null,
  doubleTap = false,
): Promise<void> {
  const fields = settingsTriggerFields[owner];
  const field = kind === "direct_hotkey" ? fields.hotkey : fields.mouse;
  const own: SettingsPatch =
    kind === "direct_hotkey" ? { [field]: value, [fields.doubleTap]: doubleTap } : { [field]: value };
  return saveTrigger(ctx, {
    value,
    kind,
    owner: { source: owner },
    commit: (conflictPatch) => ctx.updateSetting({ ...conflictPatch, ...own }),
    failure: { log: `Failed to save ${field}`, alertKey: "error.save_hotkey_failed" },
  });
}

/** An action's own trigger, saved with its whole record. */
export function saveActionTrigger(
  ctx: TriggerSaveContext,
  action: ActionDefinition,
  kind: TriggerKind,
  value: string | null,
  doubleTap = false,
): Promise<void> {
  const updated: ActionDefinition = { ...action };
  if (value === null) delete updated[kind];
  else updated[kind] = value;
  if (kind === "direct_hotkey") updated.direct_hotkey_double_tap = doubleTap;
  return saveTrigger(ctx, {
    value,
    kind,
    owner: { source: "action", id: action.id },
    commit: async (conflictPatch) => {
      if (Object.keys(conflictPatch).length) await ctx.updateSetting(conflictPatch);
      await ipc.updateAction(updated);
    },
    failure: {
      log: `Failed to save ${kind}`,
      alertKey: kind === "direct_hotkey" ? "error.save_hotkey_failed" : "error.save_mouse_trigger_failed",
    },
  });
}

/** The main trigger's hotkey. Deleting it is refused: the main trigger always has one; only its tap mode may change. */
export async function saveMainHotkey(
  ctx: TriggerSaveContext,
  settings: SettingsSchema,
  hotkey: string | null,
  doubleTap: boolean,
): Promise<void> {
  const main = settings.actions.main_trigger;
  if (hotkey === null) {
    if (doubleTap !== main.double_tap)
      try {
        await ctx.updateSetting({
          actions: { ...settings.actions, main_trigger: { ...main, double_tap: doubleTap } },
        });
      } catch (error) {
        logError("Failed to save double-tap", error);
        ctx.showAlert(ctx.t("error.save_hotkey_failed"));
      }
    ctx.close();
    return;
  }
  const actions = { ...settings.actions, main_trigger: { ...main, hotkey, double_tap: doubleTap } };
  return saveTrigger(ctx, {
    value: hotkey,
    kind: "direct_hotkey",
    owner: { source: "main_trigger" },
    commit: (conflictPatch) => ctx.updateSetting({ ...conflictPatch, actions }),
    failure: { log: "Failed to save hotkey", alertKey: "error.save_hotkey_failed" },
  });
}

export function saveMainMouseTrigger(
  ctx: TriggerSaveContext,
  settings: SettingsSchema,
  trigger: string | null,
): Promise<void> {
  const actions = {
    ...settings.actions,
    main_trigger: { ...settings.actions.main_trigger, mouse_trigger: trigger },
  };
  return saveTrigger(ctx, {
    value: trigger,
    kind: "mouse_trigger",
    owner: { source: "main_trigger" },
    commit: (conflictPatch) => ctx.updateSetting({ ...conflictPatch, actions }),
    failure: { log: "Failed to save mouse trigger", alertKey: "error.save_mouse_trigger_failed" },
  });
}
