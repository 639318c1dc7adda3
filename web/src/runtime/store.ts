import type {
  ActionDefinition,
  Capability,
  ClipboardSnapshot,
  HistoryEntry,
  PromptLibraryEntry,
  ProviderPreset,
  QuickPrompt,
  RetryPhrases,
  SettingsSchema,
  StoredConnection,
  StripPhrases,
  UiText,
} from "./records";

export type Status = "initializing" | "connected" | "offline";

/** One window's copy of the core's data. Views read it and never keep their own. */
export interface AppState {
  status: Status;
  actions: ActionDefinition[];
  connections: StoredConnection[];
  providers: ProviderPreset[];
  settings: SettingsSchema | null;
  uiText: UiText;
  history: HistoryEntry[];
  activeDefaults: Partial<Record<Capability, string>>;
  promptLibrary: PromptLibraryEntry[];
  quickPrompts: QuickPrompt[];
  clipboardPreview: ClipboardSnapshot | null;
  userRetryPhrases: RetryPhrases | null;
  userStripPhrases: StripPhrases | null;
  globalToast: string | null;
  promptLibraryStandalone: boolean;
}

/** The seven lists that one load brings. */
export interface LoadedData {
  actions: ActionDefinition[];
  uiText: UiText;
  settings: SettingsSchema;
  connections: StoredConnection[];
  providers: ProviderPreset[];
  promptLibrary: PromptLibraryEntry[];
  quickPrompts: QuickPrompt[];
}

export type StoreAction =
  | { type: "SET_STATUS"; payload: Status }
  | { type: "SET_DATA"; payload: LoadedData }
  | { type: "SET_HISTORY"; payload: HistoryEntry[] }
  | { type: "UPDATE_SETTINGS"; payload: SettingsSchema }
  | { type: "UPDATE_CONNECTIONS"; payload: StoredConnection[] }
  | { type: "SET_CLIPBOARD_PREVIEW"; payload: ClipboardSnapshot }
  | { type: "SET_USER_RETRY_PHRASES"; payload: RetryPhrases }
  | { type: "SET_USER_STRIP_PHRASES"; payload: StripPhrases }
  | { type: "SET_GLOBAL_TOAST"; payload: string | null }
  | { type: "SET_PROMPT_LIBRARY_STANDALONE"; payload: boolean };

export const initialState: AppState = {
  status: "initializing",
  actions: [],
  connections: [],
  providers: [],
  settings: null,
  uiText: {},
  history: [],
  activeDefaults: {},
  promptLibrary: [],
  quickPrompts: [],
  clipboardPreview: null,
  userRetryPhrases: null,
  userStripPhrases: null,
  globalToast: null,
  promptLibraryStandalone: false,
};

const routedCapabilities: Capability[] = ["llm", "stt", "vision", "tts", "sts"];

/** The routing default of each capability that has one. */
export function activeDefaultsOf(settings: SettingsSchema | null): Partial<Record<Capability, string>> {
  const defaults: Partial<Record<Capability, string>> = {};
  const routing = settings?.routing_defaults;
  for (const capability of routedCapabilities) {
    const id = routing?.[`default_${capability}_connection_id`];
    if (typeof id === "string") defaults[capability] = id;
  }
  return defaults;
}

export function reduce(state: AppState, action: StoreAction): AppState {
  switch (action.type) {
    case "SET_STATUS":
      return { ...state, status: action.payload };
    case "SET_DATA":
      return { ...state, ...action.payload, activeDefaults: activeDefaultsOf(action.payload.settings) };
    case "SET_HISTORY":
      return { ...state, history: action.payload };
    case "UPDATE_SETTINGS":
      return { ...state, settings: action.payload, activeDefaults: activeDefaultsOf(action.payload) };
    case "UPDATE_CONNECTIONS":
      return { ...state, connections: action.payload };
    case "SET_CLIPBOARD_PREVIEW":
      return { ...state, clipboardPreview: action.payload };
    case "SET_USER_RETRY_PHRASES":
      return { ...state, userRetryPhrases: action.payload };
    case "SET_USER_STRIP_PHRASES":
      return { ...state, userStripPhrases: action.payload };
    case "SET_GLOBAL_TOAST":
      return { ...state, globalToast: action.payload };
    case "SET_PROMPT_LIBRARY_STANDALONE":
      return { ...state, promptLibraryStandalone: action.payload };
    default:
      return state;
  }
}

/** The text of a locale key, or the key itself where the table has none. */
export function lookup(uiText: UiText, key: string): string {
  const text = uiText[key];
  return text ? text : key;
}
