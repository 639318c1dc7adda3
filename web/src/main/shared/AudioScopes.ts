import type {
  ActionDefinition,
  ProviderPreset,
  SettingsPatch,
  SettingsSchema,
  StoredConnection,
  SttConfig,
} from "../../runtime/records";

/** The audio options in the order the form shows them, with the values that apply where nothing is set. */
const audioDefaults = {
  preferred_microphone_id: null as string | null,
  sample_rate: 16000,
  noise_suppression: false,
  echo_cancellation: false,
  auto_gain_control: true,
  stt_retry_count: 3,
  stt_unwrap_json: true,
  stt_fallback_model: null as string | null,
  stt_fallback_retry_count: 1,
};
export type AudioKey = keyof typeof audioDefaults;
export type AudioValues = { [K in AudioKey]: (typeof audioDefaults)[K] | null };
export type AudioChange = Partial<AudioValues>;
const audioKeys = Object.keys(audioDefaults) as AudioKey[];

export type AudioScope =
  | { kind: "global" }
  | { kind: "chat" }
  | { kind: "promptbar" }
  | { kind: "action"; action: ActionDefinition };

/** A write that a change of the form leads to: a settings patch, or an action saved whole. */
export type AudioWrite = { patch: SettingsPatch } | { action: ActionDefinition };

const each = <T>(value: (key: AudioKey) => T) =>
  Object.fromEntries(audioKeys.map((key) => [key, value(key)])) as { [K in AudioKey]: T };

function globalValues(settings: SettingsSchema): AudioValues {
  return each((key) =>
    key === "preferred_microphone_id"
      ? settings.preferred_microphone_id
      : ((settings.audio as unknown as Record<string, unknown>)[key] as never),
  ) as AudioValues;
}

/** What a scope sets itself; null where it follows the global value. */
function ownValues(scope: AudioScope, settings: SettingsSchema): AudioValues {
  if (scope.kind === "global") return globalValues(settings);
  if (scope.kind === "action") {
    const config = (scope.action.stt_config ?? {}) as Record<string, unknown>;
    return each((key) => (config[key] ?? null) as never) as AudioValues;
  }
  const root = settings as unknown as Record<string, unknown>;
  return each((key) => (root[`${scope.kind}_${key}`] ?? null) as never) as AudioValues;
}

export function isLocalOverride(scope: AudioScope, settings: SettingsSchema): boolean {
  if (scope.kind === "global") return false;
  const own = ownValues(scope, settings);
  return audioKeys.some((key) => own[key] !== null);
}

/** What the form of a scope shows: its own value, else the global one. */
export function shownValues(scope: AudioScope, settings: SettingsSchema): AudioValues {
  const own = ownValues(scope, settings);
  const global = globalValues(settings);
  return each((key) => (own[key] ?? global[key]) as never) as AudioValues;
}

const emptySttConfig: SttConfig = { stt_languages: [], selected_input_language: "", stt_output_language: "" };

function actionWith(action: ActionDefinition, change: AudioChange): ActionDefinition {
  return { ...action, stt_config: { ...(action.stt_config ?? emptySttConfig), ...change } as SttConfig };
}

/** The writes of a change: the global microphone sits at the settings' root, the rest in the audio section. */
export function changeWrites(scope: AudioScope, change: AudioChange, settings: SettingsSchema): AudioWrite[] {
  if (scope.kind === "action") return [{ action: actionWith(scope.action, change) }];
  if (scope.kind !== "global") {
    const patch = Object.fromEntries(
      Object.entries(change).map(([key, value]) => [`${scope.kind}_${key}`, value]),
    ) as SettingsPatch;
    return [{ patch }];
  }
  const { preferred_microphone_id, ...rest } = change;
  const writes: AudioWrite[] = [];
  if ("preferred_microphone_id" in change) writes.push({ patch: { preferred_microphone_id } });
  if (Object.keys(rest).length > 0)
    writes.push({ patch: { audio: { ...settings.audio, ...rest } as SettingsSchema["audio"] } });
  return writes;
}

/**
 * Following the global values clears all of a scope's own; leaving them copies the global ones in, so that
 * the form starts from what applied. A global microphone that is not set stays unset.
 */
export function toggleChange(toGlobal: boolean, settings: SettingsSchema): AudioChange {
  if (toGlobal) return cleared();
  const global = globalValues(settings);
  return each((key) => global[key] ?? audioDefaults[key]) as AudioChange;
}

const cleared = (): AudioChange => each(() => null);

/** The speech connection that a scope's transcriptions go to. */
export function scopeConnection(
  scope: AudioScope,
  settings: SettingsSchema,
  connections: StoredConnection[],
): StoredConnection | undefined {
  const fallback = settings.routing_defaults?.default_stt_connection_id ?? null;
  const id =
    scope.kind === "chat"
      ? settings.chat_stt_connection_id
      : scope.kind === "promptbar"
        ? settings.promptbar_stt_connection_id
        : scope.kind === "action"
          ? scope.action.stt_connection_id
          : null;
  return connections.find((connection) => connection.connection_id === (id || fallback));
}

export interface FallbackHelp {
  sections: { title: string; models: string[] }[];
  smartDefault: { model: string; retryCount: number } | null;
}

/** Other models of the same service that hear speech, and the fallback that the service itself suggests. */
export function fallbackModelSuggestions(
  connection: StoredConnection | undefined,
  providers: ProviderPreset[],
): FallbackHelp {
  const preset = connection && providers.find((provider) => provider.provider_id === connection.provider_id);
  if (!connection || !preset) return { sections: [], smartDefault: null };
  const models = [...new Set(Object.values(preset.curated_models).flat())].filter(
    (model): model is string =>
      !!model &&
      model !== connection.model_id &&
      (preset.model_caps[model] ?? []).some((cap) => cap === "stt" || cap === "audio"),
  );
  return {
    sections: models.length ? [{ title: preset.display_name || preset.provider_id, models }] : [],
    smartDefault: preset.stt_fallback_model
      ? { model: preset.stt_fallback_model, retryCount: preset.stt_fallback_retry_count ?? 1 }
      : null,
  };
}

/** The fallback's retries as shown: the stored count with a model set, else the service's suggestion. */
export function shownFallbackRetries(
  values: AudioValues,
  smartDefault: FallbackHelp["smartDefault"],
): number {
  const stored = values.stt_fallback_retry_count;
  if (values.stt_fallback_model) return stored ?? 1;
  if (stored !== null && stored !== 1) return stored;
  return smartDefault?.retryCount ?? 1;
}

/** Every speech action's own audio options cleared, its languages kept. */
export function withoutAudioOverride(action: ActionDefinition): ActionDefinition {
  return actionWith(action, cleared());
}
