import { useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import type { SettingsSchema } from "../../runtime/records";
import { HotkeyEditorDialog, MouseTriggerEditorDialog, TriggerControl } from "../../widgets/trigger_editor";
import {
  saveMainHotkey,
  saveMainMouseTrigger,
  type TriggerSaveContext,
} from "../../widgets/trigger_editor/triggerSaves";

export interface DialogServices {
  showAlert: (message: string) => void;
  showConfirm: (message: string, onConfirm: () => void) => void;
}

/** The context of a trigger save from a settings view: the store, the screen's dialogs and a way to close. */
export function useTriggerSaveContext(dialogs: DialogServices, close: () => void): TriggerSaveContext {
  const { t, updateSetting, refreshData } = useApp();
  return { t, updateSetting, refreshData, ...dialogs, close };
}

export function MainTriggerControl({
  settings,
  dialogs,
  conflicting,
}: {
  settings: SettingsSchema;
  dialogs: DialogServices;
  conflicting?: boolean;
}) {
  const { t } = useApp();
  const [editing, setEditing] = useState<"hotkey" | "mouse" | null>(null);
  const ctx = useTriggerSaveContext(dialogs, () => setEditing(null));
  const main = settings.actions.main_trigger;
  return (
    <>
      <TriggerControl
        hotkey={main.hotkey}
        doubleTap={main.double_tap !== false}
        mouseTrigger={main.mouse_trigger}
        onEditHotkey={() => setEditing("hotkey")}
        onEditMouse={() => setEditing("mouse")}
        conflicting={conflicting}
      />
      <HotkeyEditorDialog
        open={editing === "hotkey"}
        hotkey={main.hotkey}
        doubleTap={main.double_tap !== false}
        title={t("label.chord_editor_title")}
        instruction={t("label.chord_editor_instruction")}
        onSave={(hotkey, doubleTap) => void saveMainHotkey(ctx, settings, hotkey, doubleTap)}
        onCancel={() => setEditing(null)}
      />
      <MouseTriggerEditorDialog
        open={editing === "mouse"}
        trigger={main.mouse_trigger}
        onSave={(trigger) => void saveMainMouseTrigger(ctx, settings, trigger)}
        onCancel={() => setEditing(null)}
      />
    </>
  );
}
