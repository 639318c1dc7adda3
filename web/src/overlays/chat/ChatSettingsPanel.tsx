import { useEffect, useId, useState } from "react";
import type { ConnectionDefinition } from "../../runtime/records";
import { Button, CompactSelect, FormField, TextArea } from "../../widgets";

/**
 * The open conversation's connection and system prompt. The fields start from the conversation each time
 * the panel opens, and stay open after a save so that the user can try again.
 */
export function ChatSettingsPanel({
  connectionId,
  systemPrompt,
  connections,
  t,
  onSave,
}: {
  connectionId: string;
  systemPrompt: string;
  connections: ConnectionDefinition[];
  t: (key: string) => string;
  onSave: (connectionId: string, systemPrompt: string) => void;
}) {
  const [connection, setConnection] = useState(connectionId);
  const [prompt, setPrompt] = useState(systemPrompt);
  useEffect(() => {
    setConnection(connectionId);
    setPrompt(systemPrompt);
  }, [connectionId, systemPrompt]);
  const ids = { connection: useId(), prompt: useId() };

  return (
    <div className="chat-settings">
      <FormField label={t("chat.connection_label")} htmlFor={ids.connection} labelVariant="small">
        <CompactSelect
          id={ids.connection}
          value={connection}
          onChange={(event) => setConnection(event.target.value)}
        >
          {connections.map((candidate) => (
            <option key={candidate.connection_id} value={candidate.connection_id}>
              {candidate.display_name}
            </option>
          ))}
        </CompactSelect>
      </FormField>
      <FormField
        label={t("chat.system_prompt_label")}
        htmlFor={ids.prompt}
        labelVariant="small"
        layout="vertical"
        align="start"
      >
        <TextArea
          id={ids.prompt}
          rows={3}
          className="chat-settings-prompt"
          value={prompt}
          onChange={(event) => setPrompt(event.target.value)}
        />
      </FormField>
      <Button variant="primary" onClick={() => onSave(connection, prompt)}>
        {t("label.save")}
      </Button>
    </div>
  );
}
