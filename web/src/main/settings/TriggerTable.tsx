import { useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import type { ActionDefinition, SettingsSchema } from "../../runtime/records";
import {
  HotkeyEditorDialog,
  hotkeysEqual,
  MouseTriggerEditorDialog,
  mouseTriggersEqual,
  type RootTriggerOwner,
  settingsTriggerFields,
  TriggerControl,
} from "../../widgets/trigger_editor";
import { saveActionTrigger, saveRootTrigger } from "../../widgets/trigger_editor/triggerSaves";
import { type DialogServices, MainTriggerControl, useTriggerSaveContext } from "../shared/MainTriggerControl";

interface Binding {
  id: string;
  hotkey: string | null | undefined;
  doubleTap: boolean;
  mouse: string | null | undefined;
}

/** The ids of the rows whose hotkey or mouse trigger another row uses too. */
export function conflictingRows(rows: Binding[]): Set<string> {
  const marked = new Set<string>();
  for (const row of rows)
    for (const other of rows)
      if (
        other.id !== row.id &&
        (hotkeysEqual(row.hotkey, other.hotkey) || mouseTriggersEqual(row.mouse, other.mouse))
      )
        marked.add(row.id);
  return marked;
}

function actionDescriptionKey(action: ActionDefinition): string {
  if (action.stt_config) return "label.hotkey_table_desc_audio_action";
  if (action.mode === "ai_transform") return "label.hotkey_table_desc_ai_action";
  if (action.mode === "save_to_file") return "label.hotkey_table_desc_save_action";
  return "label.hotkey_table_desc_text_action";
}

const rootRows: { owner: RootTriggerOwner; name: string; desc: string }[] = [
  { owner: "chat", name: "label.hotkey_table_chat", desc: "label.hotkey_table_desc_chat" },
  { owner: "repaste", name: "label.hotkey_table_repaste", desc: "label.hotkey_table_desc_repaste" },
  { owner: "prompt_library", name: "label.hotkey_table_pl", desc: "label.hotkey_table_desc_pl" },
];

type Editing = { type: "hotkey" | "mouse"; row: Binding; owner: RootTriggerOwner | ActionDefinition };

function rootBinding(settings: SettingsSchema, owner: RootTriggerOwner): Binding {
  const fields = settingsTriggerFields[owner];
  return {
    id: owner,
    hotkey: settings[fields.hotkey],
    doubleTap: settings[fields.doubleTap] === true,
    mouse: settings[fields.mouse],
  };
}

/** Every global trigger in one table: the main trigger, chat, repaste, prompt library and each action. */
export function TriggerTable({ dialogs }: { dialogs: DialogServices }) {
  const { state, t } = useApp();
  const [editing, setEditing] = useState<Editing | null>(null);
  const ctx = useTriggerSaveContext(dialogs, () => setEditing(null));
  const { settings, actions } = state;
  if (!settings) return null;

  const main = settings.actions.main_trigger;
  const actionRows = actions.map((action) => ({
    action,
    binding: {
      id: `action:${action.id}`,
      hotkey: action.direct_hotkey,
      doubleTap: action.direct_hotkey_double_tap === true,
      mouse: action.mouse_trigger,
    },
  }));
  const roots = rootRows.map((row) => ({ ...row, binding: rootBinding(settings, row.owner) }));
  const marked = conflictingRows([
    { id: "main", hotkey: main.hotkey, doubleTap: main.double_tap !== false, mouse: main.mouse_trigger },
    ...roots.map((row) => row.binding),
    ...actionRows.map((row) => row.binding),
  ]);

  const save = (value: string | null, doubleTap = false) => {
    if (!editing) return;
    const kind = editing.type === "hotkey" ? "direct_hotkey" : "mouse_trigger";
    if (typeof editing.owner === "string")
      return void saveRootTrigger(ctx, editing.owner, kind, value, doubleTap);
    const action = state.actions.find((candidate) => candidate.id === (editing.owner as ActionDefinition).id);
    if (action) void saveActionTrigger(ctx, action, kind, value, doubleTap);
  };

  const cell = (binding: Binding, owner: Editing["owner"]) => (
    <TriggerControl
      hotkey={binding.hotkey}
      doubleTap={binding.doubleTap}
      mouseTrigger={binding.mouse}
      conflicting={marked.has(binding.id)}
      onEditHotkey={() => setEditing({ type: "hotkey", row: binding, owner })}
      onEditMouse={() => setEditing({ type: "mouse", row: binding, owner })}
    />
  );

  return (
    <>
      <table className="trigger-table" data-tour-id="settings-hotkeys-table">
        <thead>
          <tr>
            <th className="ty-small">{t("label.hotkey_table_component")}</th>
            <th className="ty-small">{t("label.hotkey_table_hotkey")}</th>
          </tr>
        </thead>
        <tbody>
          <Row name={t("label.hotkey_table_main_trigger")} desc={t("label.hotkey_table_desc_main_trigger")}>
            <MainTriggerControl settings={settings} dialogs={dialogs} />
          </Row>
          {roots.map((row) => (
            <Row key={row.owner} name={t(row.name)} desc={t(row.desc)}>
              {cell(row.binding, row.owner)}
            </Row>
          ))}
          {actionRows.map(({ action, binding }) => (
            <Row key={action.id} name={action.name} desc={t(actionDescriptionKey(action))}>
              {cell(binding, action)}
            </Row>
          ))}
        </tbody>
      </table>
      <HotkeyEditorDialog
        open={editing?.type === "hotkey"}
        hotkey={editing?.row.hotkey}
        doubleTap={editing?.row.doubleTap}
        onSave={save}
        onCancel={() => setEditing(null)}
      />
      <MouseTriggerEditorDialog
        open={editing?.type === "mouse"}
        trigger={editing?.row.mouse}
        onSave={(trigger) => save(trigger)}
        onCancel={() => setEditing(null)}
      />
    </>
  );
}

function Row({ name, desc, children }: { name: string; desc: string; children: React.ReactNode }) {
  return (
    <tr>
      <td>
        <div className="ty-body trigger-table__name">{name}</div>
        <div className="ty-small trigger-table__desc">{desc}</div>
      </td>
      <td>{children}</td>
    </tr>
  );
}
