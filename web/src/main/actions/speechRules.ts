import type {
  ActionDefinition,
  ProviderPreset,
  SettingsSchema,
  StoredConnection,
} from "../../runtime/records";

/** The speech connection an action uses: its own, else the routing default for speech. */
export function speechConnectionOf(
  action: ActionDefinition,
  connections: StoredConnection[],
  settings: SettingsSchema | null,
): StoredConnection | undefined {
  const id = action.stt_connection_id ?? settings?.routing_defaults.default_stt_connection_id;
  return connections.find((connection) => connection.connection_id === id);
}

export const presetOf = (connection: StoredConnection | undefined, providers: ProviderPreset[]) =>
  connection ? providers.find((preset) => preset.provider_id === connection.provider_id) : undefined;

/** A chat model that hears audio itself, rather than a transcription model. */
export const isAudioModel = (connection: StoredConnection | undefined, preset: ProviderPreset | undefined) =>
  Boolean(connection && preset?.model_caps?.[connection.model_id]?.includes("audio"));

/** Which of a connection's two prompts apply to speech: the instructed one and the transcribing one. */
export function speechPromptsShown(connection: StoredConnection, preset: ProviderPreset | undefined) {
  const caps = connection.capabilities ?? [];
  const hasText = caps.includes("llm") || caps.includes("vision");
  const hasSpeech = caps.includes("stt");
  const audioModel = isAudioModel(connection, preset);
  const speechPrompts = hasSpeech && (preset?.stt_supports_prompts ?? true);
  const speechOnly = hasSpeech && !hasText && !audioModel;
  return {
    instruct: (hasText || speechPrompts || audioModel) && !speechOnly,
    transcribe: speechPrompts || audioModel,
  };
}
