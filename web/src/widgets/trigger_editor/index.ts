export {
  clearActionTrigger,
  conflictMessage,
  findTriggerConflict,
  type RootTriggerOwner,
  resolveTriggerConflict,
  settingsTriggerFields,
  type TriggerConflict,
  type TriggerKind,
  type TriggerOwner,
} from "./conflict";
export { HotkeyEditorDialog } from "./HotkeyEditorDialog";
export { MouseTriggerEditorDialog } from "./MouseTriggerEditorDialog";
export { TriggerControl } from "./TriggerControl";
export { HotkeyBadge, HotkeyDisplay, MouseTriggerDisplay } from "./TriggerDisplay";
export { canonicalHotkey, canonicalMouseTrigger, hotkeysEqual, mouseTriggersEqual } from "./triggers";
