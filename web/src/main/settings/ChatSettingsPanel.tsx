import { useApp } from "../../runtime/AppProvider";
import type { Capability, SettingsSchema, StoredConnection } from "../../runtime/records";
import { connectionOptionLabel, SelectRow, ToggleRow, useSettingWriters } from "../shared/controls";

/** The choices of a connection select: default routing first, then each connection that offers the capability. */
export function connectionOptions(
  connections: StoredConnection[],
  capability: Capability,
  defaultLabel: string,
) {
  return [
    { value: "", label: defaultLabel },
    ...connections
      .filter((connection) => connection.capabilities.includes(capability))
      .map((connection) => ({ value: connection.connection_id, label: connectionOptionLabel(connection) })),
  ];
}

export function ChatSettingsPanel({ settings }: { settings: SettingsSchema }) {
  const { t, state } = useApp();
  const { patch } = useSettingWriters();
  const routing = t("label.chat_default_routing");
  return (
    <div className="settings-panel" data-tour-id="settings-chat-section">
      <ToggleRow
        label={t("label.chat_persist_history")}
        hint={t("label.chat_persist_history_hint")}
        checked={settings.chat_persist_history ?? false}
        onChange={(on) => void patch({ chat_persist_history: on })}
      />
      <SelectRow
        label={t("label.chat_llm_connection")}
        hint={t("label.chat_llm_connection_hint")}
        value={settings.chat_llm_connection_id ?? ""}
        options={connectionOptions(state.connections, "llm", routing)}
        onChange={(id) => void patch({ chat_llm_connection_id: id || null })}
      />
      <SelectRow
        label={t("label.chat_stt_connection")}
        hint={t("label.chat_stt_connection_hint")}
        value={settings.chat_stt_connection_id ?? ""}
        options={connectionOptions(state.connections, "stt", routing)}
        onChange={(id) => void patch({ chat_stt_connection_id: id || null })}
      />
    </div>
  );
}
