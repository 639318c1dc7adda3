import { ipc } from "../../runtime/ipc";
import type { ActionDefinition, SettingsPatch, SettingsSchema } from "../../runtime/records";
import { hotkeysEqual, mouseTriggersEqual } from "./triggers";

export type TriggerKind = "direct_hotkey" | "mouse_trigger";
export type SettingsOwner = "prompt_library" | "chat" | "repaste" | "main_trigger";
export type TriggerSource = "action" | SettingsOwner;
export type TriggerOwner = { source: "action"; id: string } | { source: SettingsOwner };

export interface TriggerConflict {
  conflictSource: TriggerSource;
  warnKey: string;
  actionId?: string;
  actionName?: string;
  freshActions: ActionDefinition[];
  freshSettings: SettingsSchema;
}

export interface TriggerResolution {
  settingsPatch: SettingsPatch;
  actionClearId: string | null;
}

export interface TriggerSnapshot {
  actions: ActionDefinition[];
  settings: SettingsSchema;
}

/** Where each settings-level owner keeps its two triggers. */
export const settingsTriggerFields = {
  prompt_library: {
    hotkey: "prompt_library_hotkey",
    doubleTap: "prompt_library_hotkey_double_tap",
    mouse: "prompt_library_mouse_trigger",
  },
  chat: { hotkey: "chat_hotkey", doubleTap: "chat_hotkey_double_tap", mouse: "chat_mouse_trigger" },
  repaste: {
    hotkey: "repaste_hotkey",
    doubleTap: "repaste_hotkey_double_tap",
    mouse: "repaste_mouse_trigger",
  },
} as const;

export type RootTriggerOwner = keyof typeof settingsTriggerFields;

function ownerTrigger(settings: SettingsSchema, owner: SettingsOwner, kind: TriggerKind): string | null {
  if (owner === "main_trigger") {
    const main = settings.actions.main_trigger;
    return kind === "direct_hotkey" ? main.hotkey : main.mouse_trigger;
  }
  const fields = settingsTriggerFields[owner];
  return settings[kind === "direct_hotkey" ? fields.hotkey : fields.mouse];
}

const settingsOwners: SettingsOwner[] = ["prompt_library", "chat", "repaste", "main_trigger"];

/**
 * The binding that already uses `value`, if any: the first other action in list order, then the settings-level
 * owners. Single press and double tap of the same chord count as the same trigger.
 */
export async function findTriggerConflict(
  value: string,
  kind: TriggerKind,
  owner: TriggerOwner,
  snapshot?: TriggerSnapshot,
): Promise<TriggerConflict | null> {
  const read: TriggerSnapshot =
    snapshot ??
    (await Promise.all([ipc.getActions(), ipc.getSettings()]).then(([actions, settings]) => ({
      actions,
      settings,
    })));
  const { actions, settings } = read;
  const equal = kind === "direct_hotkey" ? hotkeysEqual : mouseTriggersEqual;
  const noun = kind === "direct_hotkey" ? "hotkey" : "mouse_trigger";
  const fresh = { freshActions: actions, freshSettings: settings };

  const action = actions.find(
    (candidate) =>
      !(owner.source === "action" && candidate.id === owner.id) &&
      equal(kind === "direct_hotkey" ? candidate.direct_hotkey : candidate.mouse_trigger, value),
  );
  if (action)
    return {
      conflictSource: "action",
      warnKey: `warn.${noun}_used_by_action`,
      actionId: action.id,
      actionName: action.name,
      ...fresh,
    };
  for (const source of settingsOwners) {
    if (owner.source === source) continue;
    if (equal(ownerTrigger(settings, source, kind), value))
      return { conflictSource: source, warnKey: `warn.${noun}_used_by_${source}`, ...fresh };
  }
  return null;
}

/** What moving the trigger away from its present owner takes. The main trigger keeps its hotkey. */
export function resolveTriggerConflict(conflict: TriggerConflict, kind: TriggerKind): TriggerResolution {
  const source = conflict.conflictSource;
  if (source === "action") return { settingsPatch: {}, actionClearId: conflict.actionId ?? null };
  if (source === "main_trigger") {
    if (kind === "direct_hotkey") return { settingsPatch: {}, actionClearId: null };
    const actions = conflict.freshSettings.actions;
    return {
      settingsPatch: {
        actions: { ...actions, main_trigger: { ...actions.main_trigger, mouse_trigger: null } },
      },
      actionClearId: null,
    };
  }
  const fields = settingsTriggerFields[source];
  return {
    settingsPatch: { [kind === "direct_hotkey" ? fields.hotkey : fields.mouse]: null },
    actionClearId: null,
  };
}

/** The confirmation text of a conflict. */
export function conflictMessage(conflict: TriggerConflict, t: (key: string) => string): string {
  return t(conflict.warnKey).replaceAll("{action_name}", conflict.actionName ?? "");
}

/** Takes the trigger away from the action that a resolution names, when that action still exists. */
export async function clearActionTrigger(
  resolution: TriggerResolution,
  actions: ActionDefinition[],
  kind: TriggerKind,
): Promise<void> {
  const action = actions.find((candidate) => candidate.id === resolution.actionClearId);
  if (!action) return;
  // The core's record leaves an absent trigger out.
  const cleared = { ...action };
  delete cleared[kind];
  await ipc.updateAction(cleared);
}
