import type {
  ActionDefinition,
  AudioOptions,
  ProviderPreset,
  SettingsSchema,
  StoredConnection,
} from "../../runtime/records";

/** The nine recording keys an action may hold for itself; each left out (or null) follows the global one. */
export const audioKeys = [
  "preferred_microphone_id",
  "sample_rate",
  "noise_suppression",
  "echo_cancellation",
  "auto_gain_control",
  "stt_retry_count",
  "stt_unwrap_json",
  "stt_fallback_model",
  "stt_fallback_retry_count",
] as const satisfies readonly (keyof AudioOptions)[];

const builtInAudio: Required<Omit<AudioOptions, "preferred_microphone_id" | "stt_fallback_model">> = {
  sample_rate: 16000,
  noise_suppression: false,
  echo_cancellation: false,
  auto_gain_control: true,
  stt_retry_count: 3,
  stt_unwrap_json: true,
  stt_fallback_retry_count: 1,
};

/** The global recording options, with the built-in value where the settings have none. */
export function globalAudio(settings: SettingsSchema | null): AudioOptions {
  const audio = settings?.audio;
  const options: AudioOptions = {
    sample_rate: audio?.sample_rate ?? builtInAudio.sample_rate,
    noise_suppression: audio?.noise_suppression ?? builtInAudio.noise_suppression,
    echo_cancellation: audio?.echo_cancellation ?? builtInAudio.echo_cancellation,
    auto_gain_control: audio?.auto_gain_control ?? builtInAudio.auto_gain_control,
    stt_retry_count: audio?.stt_retry_count ?? builtInAudio.stt_retry_count,
    stt_unwrap_json: audio?.stt_unwrap_json ?? builtInAudio.stt_unwrap_json,
    stt_fallback_retry_count: audio?.stt_fallback_retry_count ?? builtInAudio.stt_fallback_retry_count,
  };
  if (settings?.preferred_microphone_id) options.preferred_microphone_id = settings.preferred_microphone_id;
  if (audio?.stt_fallback_model) options.stt_fallback_model = audio.stt_fallback_model;
  return options;
}

export const hasAudioOverride = (config: AudioOptions | undefined) =>
  audioKeys.some((key) => config?.[key] !== undefined && config?.[key] !== null);

/** What the form shows: the action's own value, else the global one. */
export function shownAudio(config: AudioOptions | undefined, settings: SettingsSchema | null): AudioOptions {
  const shown: Record<string, unknown> = { ...globalAudio(settings) };
  for (const key of audioKeys)
    if (config?.[key] !== undefined && config?.[key] !== null) shown[key] = config[key];
  return shown as AudioOptions;
}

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

/** Other models of the same service that can transcribe, offered as a fallback. */
export function fallbackSuggestions(
  connection: StoredConnection | undefined,
  preset: ProviderPreset | undefined,
) {
  if (!connection || !preset) return [];
  const models = new Set(Object.values(preset.curated_models).flat());
  return [...models].filter(
    (model) =>
      model !== connection.model_id &&
      (preset.model_caps?.[model] ?? []).some((capability) => capability === "stt" || capability === "audio"),
  );
}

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
