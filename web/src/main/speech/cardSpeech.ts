import type { ActionDefinition, AudioMode, ProviderPreset, StoredConnection } from "../../runtime/records";

interface SpeechContext {
  connections: StoredConnection[];
  providers: ProviderPreset[];
  sttDefault: string | undefined;
}

function sttConnection(action: ActionDefinition, context: SpeechContext) {
  const id = action.stt_connection_id || context.sttDefault;
  return context.connections.find((connection) => connection.connection_id === id);
}

/** The instruct or transcribe switch is offered only where the speech model hears the audio itself. */
export function shownAudioMode(action: ActionDefinition, context: SpeechContext): AudioMode | null {
  const connection = sttConnection(action, context);
  if (!connection) return null;
  const preset = context.providers.find((provider) => provider.provider_id === connection.provider_id);
  if (!preset?.model_caps[connection.model_id]?.includes("audio")) return null;
  return action.audio_mode ?? connection.audio_mode ?? null;
}

export type ChipRole = "output" | "active" | "plain";

/** The spoken language of a card: the one picked on it, else the stored one, else the first of the list. */
export function cardInputLanguage(action: ActionDefinition, chosen: string | undefined): string {
  const config = action.stt_config;
  return chosen || config?.selected_input_language || config?.stt_languages[0]?.code || "";
}

export function cardOutputLanguage(action: ActionDefinition, localStt: boolean): string {
  return localStt ? "" : (action.stt_config?.stt_output_language ?? "");
}

export function chipRole(code: string, input: string, output: string): ChipRole {
  if (code === output) return "output";
  return code === input ? "active" : "plain";
}

/** A left click picks the spoken language; a language cannot be spoken and written at once. */
export function pickInput(action: ActionDefinition, code: string): ActionDefinition {
  const config = action.stt_config;
  if (!config) return action;
  const output = config.stt_output_language === code ? "" : config.stt_output_language;
  return { ...action, stt_config: { ...config, selected_input_language: code, stt_output_language: output } };
}

/**
 * A right click makes a language the written one, or clears it when it already is. Where it was the spoken
 * one, the next language of the list is spoken instead. Answers the new input too, or null where it stays.
 */
export function toggleOutput(
  action: ActionDefinition,
  code: string,
  input: string,
): { action: ActionDefinition; input: string | null } {
  const config = action.stt_config;
  if (!config) return { action, input: null };
  if (config.stt_output_language === code)
    return { action: { ...action, stt_config: { ...config, stt_output_language: "" } }, input: null };
  let nextInput: string | null = null;
  if (code === input)
    nextInput = config.stt_languages.find((language) => language.code !== code)?.code ?? null;
  return {
    action: {
      ...action,
      stt_config: {
        ...config,
        stt_output_language: code,
        ...(nextInput !== null ? { selected_input_language: nextInput } : {}),
      },
    },
    input: nextInput,
  };
}
