import type {
  ActionDefinition,
  ProviderPreset,
  SettingsSchema,
  StoredConnection,
} from "../../runtime/records";

interface LanguageContext {
  settings: SettingsSchema | null;
  connections: StoredConnection[];
  providers: ProviderPreset[];
  sttDefault: string | undefined;
}

/** A local recogniser only writes down what it hears; it translates nothing. */
export function isLocalStt(connectionId: string | null | undefined, context: LanguageContext): boolean {
  const id = connectionId || context.sttDefault;
  const connection = context.connections.find((candidate) => candidate.connection_id === id);
  if (!connection) return false;
  const preset = context.providers.find((provider) => provider.provider_id === connection.provider_id);
  return preset?.provider_class === "local";
}

const spoken = (code: string | undefined) => (!code || code === "all" ? "" : code);

/**
 * The languages a transcription asks for: what is spoken (empty lets the service tell) and what to write,
 * which is sent only where it differs from the spoken one.
 */
export function recordingLanguages(
  action: ActionDefinition | undefined,
  chosenInput: string | undefined,
  context: LanguageContext,
): { language: string; outputLanguage: string } {
  const language = action
    ? spoken(chosenInput || action.stt_config?.selected_input_language)
    : spoken(context.settings?.stt_languages[0]?.code);
  const local = isLocalStt(action ? action.stt_connection_id : undefined, context);
  const wanted = local
    ? ""
    : action
      ? (action.stt_config?.stt_output_language ?? "")
      : (context.settings?.stt_output_language ?? "");
  return { language, outputLanguage: wanted === language ? "" : wanted };
}
