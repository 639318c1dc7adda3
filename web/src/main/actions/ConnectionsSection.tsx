import { useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { windowEvents } from "../../runtime/bridge";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import type {
  ActionDefinition,
  Capability,
  ConnectionDefinition,
  StoredConnection,
} from "../../runtime/records";
import { FormField } from "../../widgets/FormField";
import { CompactSelect, TextArea } from "../../widgets/inputs";
import { connectionOptionLabel } from "../shared/controls";
import { chainTargets, connectionsOffering } from "./actionRules";
import { presetOf, speechConnectionOf, speechPromptsShown } from "./speechRules";
import type { ActionEdit } from "./useActionRecord";

type ConnectionField =
  "llm_connection_id" | "stt_connection_id" | "vision_connection_id" | "audio_gen_connection_id";
const rows: { field: ConnectionField; capability: Capability; label: string }[] = [
  { field: "llm_connection_id", capability: "llm", label: "label.select_llm_connection" },
  { field: "stt_connection_id", capability: "stt", label: "label.select_stt_connection" },
  { field: "vision_connection_id", capability: "vision", label: "label.select_vision_connection" },
  { field: "audio_gen_connection_id", capability: "tts", label: "label.select_tts_connection" },
  { field: "audio_gen_connection_id", capability: "sts", label: "label.select_sts_connection" },
];

/** Which connection serves each capability, the speech connection's prompts, and the next action in the chain. */
export function ConnectionsSection({
  action,
  edit,
  onChainRefused,
  tour,
}: {
  action: ActionDefinition;
  edit: ActionEdit;
  onChainRefused: (error: unknown) => void;
  tour: boolean;
}) {
  const { t, state } = useApp();
  const required = new Set((action.capability_requirements ?? []).map((entry) => entry.capability));
  if (required.has("llm")) required.add("vision");
  const shownRows = rows.filter(
    (row) =>
      required.has(row.capability) && connectionsOffering(state.connections, row.capability).length > 0,
  );
  const defaultName = (capability: Capability) => {
    const id = state.activeDefaults[capability];
    const found = state.connections.find((connection) => connection.connection_id === id);
    return found ? found.display_name || found.connection_id : t("label.fallback_none");
  };
  const targets = chainTargets(action, state.actions);
  return (
    <div className="editor-section">
      {(action.capability_requirements ?? []).length > 0 && (
        <div data-tour-id={tour ? "settings-action-connections" : undefined}>
          {shownRows.map((row) => (
            <div className="editor-row" key={row.capability}>
              <FormField label={`${t(row.label)}:`} labelVariant="small">
                <CompactSelect
                  aria-label={t(row.label)}
                  value={action[row.field] ?? ""}
                  onChange={(event) => void edit({ [row.field]: event.target.value || null })}
                >
                  <option value="">
                    {t("label.default_connection").replaceAll("{name}", defaultName(row.capability))}
                  </option>
                  {connectionsOffering(state.connections, row.capability).map((connection) => (
                    <option key={connection.connection_id} value={connection.connection_id}>
                      {connectionOptionLabel(connection)}
                    </option>
                  ))}
                </CompactSelect>
              </FormField>
            </div>
          ))}
        </div>
      )}
      {required.has("stt") && <SpeechPrompts action={action} />}
      <div className="editor-row" data-tour-id={tour ? "settings-action-chain" : undefined}>
        <FormField label={t("action.chain_label")} labelVariant="small">
          <CompactSelect
            aria-label={t("action.chain_label")}
            value={action.chained_action_id ?? ""}
            onChange={(event) =>
              void edit({ chained_action_id: event.target.value || null }, { onFailure: onChainRefused })
            }
          >
            <option value="">{t("action.chain_none")}</option>
            {targets.map((target) => (
              <option key={target.id} value={target.id}>
                {target.name}
              </option>
            ))}
          </CompactSelect>
        </FormField>
      </div>
    </div>
  );
}

function SpeechPrompts({ action }: { action: ActionDefinition }) {
  const { t, state, refreshData } = useApp();
  const connection = speechConnectionOf(
    action,
    connectionsOffering(state.connections, "stt"),
    state.settings,
  );
  if (!connection) return <p className="ty-small editor-hint">{t("label.stt_no_connection")}</p>;
  const shown = speechPromptsShown(connection, presetOf(connection, state.providers));
  const save = async (field: "system_prompt" | "system_prompt_transcribe", text: string) => {
    const { has_secret: _secret, has_custom_field_secrets: _fields, ...stored } = connection;
    const next: ConnectionDefinition = { ...stored };
    if (text) next[field] = text;
    else delete next[field];
    try {
      await ipc.updateConnection(connection.connection_id, next);
    } catch (error) {
      logError("Failed to save STT prompt", error);
      windowEvents.raise("action-error", { message: t("error.save_conn_failed"), level: "error" });
    }
    await refreshData().catch(() => {});
  };
  return (
    <div className="speech-prompts">
      {shown.instruct && (
        <ConnectionPrompt
          label={`${t("label.audio_mode_instruct")}:`}
          connection={connection}
          field="system_prompt"
          onSave={save}
        />
      )}
      {shown.transcribe && (
        <ConnectionPrompt
          label={`${t("label.audio_mode_transcribe")}:`}
          connection={connection}
          field="system_prompt_transcribe"
          onSave={save}
        />
      )}
    </div>
  );
}

function ConnectionPrompt({
  label,
  connection,
  field,
  onSave,
}: {
  label: string;
  connection: StoredConnection;
  field: "system_prompt" | "system_prompt_transcribe";
  onSave: (field: "system_prompt" | "system_prompt_transcribe", text: string) => void;
}) {
  const stored = connection[field] ?? "";
  const [text, setText] = useState(stored);
  useEffect(() => setText(stored), [stored]);
  return (
    <FormField labelVariant="small" layout="wide" gap={4} label={label} className="prompt-field__label">
      {(id) => (
        <TextArea
          id={id}
          rows={2}
          value={text}
          onChange={(event) => setText(event.target.value)}
          onBlur={() => text !== stored && onSave(field, text)}
        />
      )}
    </FormField>
  );
}
