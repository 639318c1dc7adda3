import { useState } from "react";
import type { SettingsSchema } from "../../runtime/records";
import {
  HotkeyEditorDialog,
  MouseTriggerEditorDialog,
  type RootTriggerOwner,
  settingsTriggerFields,
  TriggerControl,
} from "../../widgets/trigger_editor";
import { saveRootTrigger } from "../../widgets/trigger_editor/triggerSaves";
import { type DialogServices, useTriggerSaveContext } from "./MainTriggerControl";

/** The hotkey and mouse trigger of one of the program's own jobs, with their editors, outside the table. */
export function RootTriggerControl({
  owner,
  settings,
  dialogs,
}: {
  owner: RootTriggerOwner;
  settings: SettingsSchema;
  dialogs: DialogServices;
}) {
  const [editing, setEditing] = useState<"hotkey" | "mouse" | null>(null);
  const ctx = useTriggerSaveContext(dialogs, () => setEditing(null));
  const fields = settingsTriggerFields[owner];
  const hotkey = settings[fields.hotkey] as string | null | undefined;
  const doubleTap = settings[fields.doubleTap] === true;
  const mouse = settings[fields.mouse] as string | null | undefined;
  return (
    <>
      <TriggerControl
        hotkey={hotkey}
        doubleTap={doubleTap}
        mouseTrigger={mouse}
        onEditHotkey={() => setEditing("hotkey")}
        onEditMouse={() => setEditing("mouse")}
      />
      <HotkeyEditorDialog
        open={editing === "hotkey"}
        hotkey={hotkey}
        doubleTap={doubleTap}
        onSave={(value, tap) => void saveRootTrigger(ctx, owner, "direct_hotkey", value, tap)}
        onCancel={() => setEditing(null)}
      />
      <MouseTriggerEditorDialog
        open={editing === "mouse"}
        trigger={mouse}
        onSave={(value) => void saveRootTrigger(ctx, owner, "mouse_trigger", value)}
        onCancel={() => setEditing(null)}
      />
    </>
  );
}
