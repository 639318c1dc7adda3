import { invoke } from "./bridge";
import type {
  ActionDefinition,
  AudioMode,
  Capability,
  ChatAttachment,
  ChatClipboard,
  ChatConversation,
  ChatConversationSummary,
  ChatMessage,
  ClipboardMode,
  ClipboardSnapshot,
  ConnectionDefinition,
  ConnectionTestResult,
  ConnectionTokenStats,
  CustomApiConfig,
  CustomApiStepDebug,
  CustomApiValidationIssue,
  ExecutionMode,
  HistoryEntry,
  ImportSummary,
  ModelCatalogRefresh,
  OverlayPosition,
  PromptLibraryEntry,
  ProviderPreset,
  QuickPrompt,
  RetryPhrases,
  RunResult,
  SettingsPatch,
  SettingsSchema,
  StoredConnection,
  StripPhrases,
  SttLanguage,
  TemplateGalleryEntry,
  TtsVoice,
  UiText,
  UpdateInfo,
  WhisperServerVariant,
  WhisperStatus,
  WhisperVariant,
} from "./records";

/** Bytes for the core, which takes them packed as Base64 or as a list of byte values. */
export type Bytes = number[] | Uint8Array;
const base64Digits = new TextEncoder().encode(
  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/",
);
const padding = 61;

/** Standard Base64, written straight into bytes: for minutes of sound many times faster than `btoa`. */
export function toBase64(data: Bytes): string {
  const bytes = data instanceof Uint8Array ? data : Uint8Array.from(data);
  const out = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
  let o = 0;
  let i = 0;
  for (; i + 2 < bytes.length; i += 3) {
    const n = ((bytes[i] as number) << 16) | ((bytes[i + 1] as number) << 8) | (bytes[i + 2] as number);
    out[o++] = base64Digits[n >> 18] as number;
    out[o++] = base64Digits[(n >> 12) & 63] as number;
    out[o++] = base64Digits[(n >> 6) & 63] as number;
    out[o++] = base64Digits[n & 63] as number;
  }
  const rest = bytes.length - i;
  if (rest > 0) {
    const n = ((bytes[i] as number) << 16) | (rest > 1 ? (bytes[i + 1] as number) << 8 : 0);
    out[o++] = base64Digits[n >> 18] as number;
    out[o++] = base64Digits[(n >> 12) & 63] as number;
    out[o++] = rest > 1 ? (base64Digits[(n >> 6) & 63] as number) : padding;
    out[o++] = padding;
  }
  return new TextDecoder().decode(out);
}

/** Bytes from the core, which sends them as a list of byte values or packed as Base64. */
export function decodeBytes(answer: number[] | string): Uint8Array {
  if (Array.isArray(answer)) return Uint8Array.from(answer);
  return Uint8Array.from(atob(answer), (char) => char.charCodeAt(0));
}

export interface ActionRequest {
  prompt?: string;
  execution_mode?: ExecutionMode;
  save_mode_override?: "save_dialog" | "save_auto";
  audio_input_source?: "file_picker" | "clipboard";
}

export interface OAuthSecret {
  client_id?: string;
  client_secret?: string;
  app_key?: string;
}

export interface TranscribeOptions {
  target?: "clipboard" | "paste" | "paste_clipboard" | "overlay" | "text";
  language?: string;
  outputLanguage?: string;
  actionId?: string | null;
  fromHotkey?: boolean;
  sttConnectionId?: string | null;
  isPromptbar?: boolean;
}

export interface ChatOverlayRequest {
  conversationId?: string | null;
  autoMessage?: string | null;
  durationSecs?: number | null;
  resultChatMode?: boolean | null;
  sizingText?: string | null;
}

/**
 * One method per command of the core. Each puts its arguments under the keys the core expects and returns the
 * command's promise unchanged: a failure arrives as a rejection with the core's error text.
 */
export const ipc = {
  getHealth: () => invoke<{ status: string; version: string }>("get_health"),
  restoreWindowForeground: () => invoke<null>("restore_foreground_window"),
  clampMainWindowToScreen: (logicalW: number, logicalH: number) =>
    invoke<null>("clamp_main_window_to_screen", { logicalW, logicalH }),
  hidePlOverlay: () => invoke<null>("hide_pl_overlay"),
  resizePlOverlay: (height: number) => invoke<null>("resize_pl_overlay", { height }),
  setPlOverlayFocusable: (focusable: boolean) => invoke<null>("set_pl_overlay_focusable", { focusable }),
  restorePlForeground: () => invoke<null>("restore_pl_foreground"),
  showResultOverlay: (text: string, position: OverlayPosition, durationSecs: number) =>
    invoke<null>("show_result_overlay", { text, position, durationSecs }),
  hideResultOverlay: () => invoke<null>("hide_result_overlay"),
  cancelResultOverlayTimer: () => invoke<null>("cancel_result_overlay_timer"),
  restoreResultForeground: () => invoke<null>("restore_result_foreground"),

  getConnections: () => invoke<StoredConnection[]>("get_connections"),
  createConnection: (connection: ConnectionDefinition) =>
    invoke<ConnectionDefinition>("create_connection", { connection }),
  updateConnection: (connectionId: string, connection: ConnectionDefinition) =>
    invoke<ConnectionDefinition>("update_connection", { connectionId, connection }),
  deleteConnection: (connectionId: string) => invoke<string>("delete_connection", { connectionId }),
  reorderConnections: (order: string[]) => invoke<null>("reorder_connections", { order }),
  saveSecret: (connectionId: string, secret: string) =>
    invoke<null>("save_connection_secret", { connectionId, payload: { secret } }),
  saveOAuthSecret: (connectionId: string, payload: OAuthSecret) =>
    invoke<null>("save_connection_secret", { connectionId, payload }),
  saveCustomFieldSecrets: (connectionId: string, secrets: Record<string, string>) =>
    invoke<null>("save_connection_secret", { connectionId, payload: { custom_field_secrets: secrets } }),
  createChildConnection: (parentId: string, presetId: string) =>
    invoke<ConnectionDefinition>("create_child_connection", { parentId, request: { preset_id: presetId } }),
  testConnection: (connectionId: string, testMessage: string) =>
    invoke<ConnectionTestResult>("test_connection", { connectionId, testMessage }),
  unloadOllamaModel: (connectionId: string) => invoke<null>("unload_ollama_model", { connectionId }),
  getConnectionTokenStats: () => invoke<Record<string, ConnectionTokenStats>>("get_connection_token_stats"),
  resetConnectionTokenStats: (connectionId: string) =>
    invoke<null>("reset_connection_token_stats", { connectionId }),
  setRoutingDefault: (capability: Capability, connectionId: string | null) =>
    invoke<SettingsSchema>("set_routing_default", { capability, connectionId }),

  getSettings: () => invoke<SettingsSchema>("get_settings"),
  getSettingsDefaults: () => invoke<SettingsSchema>("get_settings_defaults"),
  updateSettings: (patch: SettingsPatch) => invoke<SettingsSchema>("patch_settings", { patch }),
  deleteAllUserData: () => invoke<null>("delete_all_user_data"),
  checkConfigStatus: () => invoke<boolean>("check_config_status"),
  acceptConfigIncompatibility: () => invoke<null>("accept_config_incompatibility"),
  openUrl: (url: string) => invoke<null>("open_url", { url }),
  openLicensesPage: () => invoke<null>("open_licenses_page"),
  exportDataBundle: () => invoke<string>("export_data_bundle"),
  importDataBundle: () => invoke<ImportSummary>("import_data_bundle"),
  saveTextToFile: (content: string, defaultName: string) =>
    invoke<null>("save_text_to_file", { content, defaultName }),
  pickFolder: () => invoke<string | null>("pick_folder"),
  saveHistoryEntryToFile: (entryId: string, useDialog: boolean) =>
    invoke<boolean>("save_history_entry_to_file", { entryId, useDialog }),

  getPromptLibrary: () => invoke<PromptLibraryEntry[]>("get_prompt_library"),
  updatePromptLibrary: (entries: PromptLibraryEntry[]) =>
    invoke<PromptLibraryEntry[]>("update_prompt_library", { entries }),
  getActions: () => invoke<ActionDefinition[]>("get_actions"),
  createAction: (action: ActionDefinition) => invoke<ActionDefinition>("create_action", { action }),
  updateAction: (action: ActionDefinition) =>
    invoke<ActionDefinition>("update_action", { actionId: action.id, action }),
  deleteAction: (actionId: string) => invoke<null>("delete_action", { actionId }),
  reorderActions: (order: string[]) => invoke<null>("reorder_actions", { order }),
  restoreDefaultActions: () => invoke<string>("restore_default_actions"),
  getQuickPrompts: () => invoke<QuickPrompt[]>("get_quick_prompts"),
  updateQuickPrompts: (prompts: QuickPrompt[]) => invoke<null>("update_quick_prompts", { prompts }),
  restoreDefaultQuickPrompts: () => invoke<string>("restore_default_quick_prompts"),
  getUserRetryPhrases: () => invoke<RetryPhrases>("get_user_retry_phrases"),
  addUserRetryPhrase: (phrase: string) => invoke<RetryPhrases>("add_user_retry_phrase", { phrase }),
  removeUserRetryPhrase: (phrase: string) => invoke<RetryPhrases>("remove_user_retry_phrase", { phrase }),
  /** A length of null clears the limit, which the core reads from a negative number. */
  updateUserRetryPhrasesSettings: (change: { shareEnabled?: boolean; maxResponseLength?: number | null }) => {
    const args: { shareEnabled?: boolean; maxResponseLength?: number } = {};
    if (change.shareEnabled !== undefined) args.shareEnabled = change.shareEnabled;
    if (change.maxResponseLength !== undefined) args.maxResponseLength = change.maxResponseLength ?? -1;
    return invoke<RetryPhrases>("update_user_retry_phrases_settings", args);
  },
  getUserStripPhrases: () => invoke<StripPhrases>("get_user_strip_phrases"),
  addUserStripPhrase: (phrase: string) => invoke<StripPhrases>("add_user_strip_phrase", { phrase }),
  removeUserStripPhrase: (phrase: string) => invoke<StripPhrases>("remove_user_strip_phrase", { phrase }),
  setAutostart: (enabled: boolean) => invoke<null>("set_autostart", { enabled }),
  getProviders: () => invoke<ProviderPreset[]>("get_providers"),
  getUiText: () => invoke<UiText>("get_ui_text"),
  getAvailableLanguages: () => invoke<SttLanguage[]>("get_available_languages"),
  getOsLocale: () => invoke<string | null>("get_os_locale"),
  getHistory: () => invoke<HistoryEntry[]>("get_history"),

  executeAction: (actionId: string, request: ActionRequest = {}) =>
    invoke<RunResult>("execute_action", { actionId, request }),
  executeQuickPrompt: (
    promptText: string,
    label: string,
    executionMode: ExecutionMode,
    clipboardMode: ClipboardMode = "include",
    userText: string | null = null,
  ) =>
    invoke<RunResult>("execute_quick_prompt", {
      request: {
        prompt_text: promptText,
        label,
        execution_mode: executionMode,
        clipboard_mode: clipboardMode,
        user_text: userText,
      },
    }),
  executeAudioQuickPrompt: (audioMode: string, label: string, executionMode: "paste" | "clipboard") =>
    invoke<RunResult>("execute_audio_quick_prompt", { audioMode, label, executionMode }),
  executeStsWithAudio: (actionId: string, audioData: Bytes) =>
    invoke<RunResult>("execute_sts_with_audio", { actionId, audioData: toBase64(audioData) }),
  pasteText: (text: string) => invoke<null>("paste_text", { text }),
  repasteLastResult: () => invoke<boolean>("repaste_last_result"),
  previewRegexTransform: (pattern: string, replacement: string, testInput: string) =>
    invoke<string>("preview_regex_transform", { pattern, replacement, testInput }),
  getClipboardPreview: () => invoke<ClipboardSnapshot>("get_clipboard_preview"),
  clearClipboard: () => invoke<null>("clear_clipboard"),
  fullClearClipboard: () => invoke<null>("full_clear_clipboard"),
  writeClipboard: (text: string) => invoke<null>("write_clipboard", { text }),
  writeClipboardFiles: (paths: string[]) => invoke<null>("write_clipboard_files", { paths }),
  writeClipboardImage: (imageBase64: string) => invoke<null>("write_clipboard_image", { imageBase64 }),
  transcribeAudio: (audioData: Bytes, options: TranscribeOptions = {}) =>
    // A recording of minutes crosses the bridge several times faster packed than as a list of numbers.
    invoke<RunResult>("transcribe_audio", {
      audioData: toBase64(audioData),
      target: options.target ?? "clipboard",
      language: options.language ?? "",
      outputLanguage: options.outputLanguage ?? "",
      actionId: options.actionId ?? null,
      fromHotkey: options.fromHotkey ?? false,
      sttConnectionId: options.sttConnectionId ?? null,
      isPromptbar: options.isPromptbar ?? false,
    }),
  rerunAudioFromHistory: (entryId: string, audioMode: AudioMode) =>
    invoke<RunResult>("rerun_audio_from_history", { entryId, audioMode }),
  refreshModelCatalog: () => invoke<ModelCatalogRefresh>("refresh_model_catalog"),
  showRecordingOverlay: (cursorX: number, cursorY: number) =>
    invoke<null>("show_recording_overlay", { cursorX, cursorY }),
  hideRecordingOverlay: () => invoke<null>("hide_recording_overlay"),
  setOverlayProcessing: () => invoke<null>("set_overlay_processing"),
  setRecordingCancelActive: (active: boolean) => invoke<null>("set_recording_cancel_active", { active }),
  cancelProcessing: () => invoke<null>("cancel_processing"),
  cancelPendingPaste: () => invoke<null>("cancel_pending_paste"),
  setHotkeysSuspended: (suspended: boolean) => invoke<null>("set_hotkeys_suspended", { suspended }),

  importCustomApiConfig: (content: string, format: "json" | "yaml") =>
    invoke<CustomApiConfig>("import_custom_api_config", { content, format }),
  validateCustomApiConfig: (config: CustomApiConfig) =>
    invoke<CustomApiValidationIssue[]>("validate_custom_api_config", { config }),
  serializeCustomApiConfig: (config: CustomApiConfig, format: "json" | "yaml") =>
    invoke<string>("serialize_custom_api_config", { config, format }),
  getDefaultCustomApiConfig: () => invoke<CustomApiConfig>("get_default_custom_api_config"),
  debugCustomApiConfig: (config: CustomApiConfig, testVariables: Record<string, string>) =>
    invoke<CustomApiStepDebug[]>("debug_custom_api_config", { config, testVariables }),
  fetchTemplateGallery: () => invoke<TemplateGalleryEntry[]>("fetch_template_gallery"),
  fetchTemplate: (url: string) => invoke<CustomApiConfig>("fetch_template", { url }),

  checkForUpdate: () => invoke<UpdateInfo | null>("check_for_update"),
  installUpdate: (downloadUrl: string, allowUnsigned: boolean) =>
    invoke<null>("install_update", { downloadUrl, allowUnsigned }),
  getRecentLog: () => invoke<string>("get_recent_log"),
  getLogFilePath: () => invoke<string>("get_log_file_path"),
  revealLogFile: () => invoke<null>("reveal_log_file"),

  getChatConversations: () => invoke<ChatConversationSummary[]>("get_chat_conversations"),
  getChatConversation: (id: string) => invoke<ChatConversation>("get_chat_conversation", { id }),
  createChatConversation: (
    connectionId: string,
    systemPrompt: string | null = null,
    context: string | null = null,
  ) => invoke<ChatConversation>("create_chat_conversation", { connectionId, systemPrompt, context }),
  deleteChatConversation: (id: string) => invoke<null>("delete_chat_conversation", { id }),
  updateChatConversationMeta: (
    id: string,
    title: string | null,
    systemPrompt: string | null,
    connectionId: string | null,
  ) => invoke<ChatConversation>("update_chat_conversation_meta", { id, title, systemPrompt, connectionId }),
  sendChatMessage: (
    conversationId: string,
    content: string,
    imageBase64: string | null = null,
    attachedText: string | null = null,
  ) => invoke<ChatMessage>("send_chat_message", { conversationId, content, imageBase64, attachedText }),
  pickChatAttachmentFiles: () => invoke<string[]>("pick_chat_attachment_files"),
  prepareChatAttachment: (filePath: string) =>
    invoke<ChatAttachment>("prepare_chat_attachment", { filePath }),
  getClipboardForChat: () => invoke<ChatClipboard>("get_clipboard_for_chat"),
  transcribeChatAudio: (
    audioBase64: string,
    language: string | null = null,
    sttConnectionId: string | null = null,
  ) => invoke<string>("transcribe_chat_audio", { audioBase64, language, sttConnectionId }),
  showChatOverlay: (request: ChatOverlayRequest = {}) =>
    invoke<null>("show_chat_overlay", {
      conversationId: request.conversationId ?? null,
      autoMessage: request.autoMessage ?? null,
      durationSecs: request.durationSecs ?? null,
      resultChatMode: request.resultChatMode ?? null,
      sizingText: request.sizingText ?? null,
    }),
  hideChatOverlay: () => invoke<null>("hide_chat_overlay"),
  restoreChatForeground: () => invoke<null>("restore_chat_foreground"),
  cancelChatOverlayTimer: () => invoke<null>("cancel_chat_overlay_timer"),
  convertPopupToChat: (resultText: string, inputText: string, connectionId: string) =>
    invoke<null>("convert_popup_to_chat", { resultText, inputText, connectionId }),

  fetchTtsVoices: (connectionId: string) => invoke<TtsVoice[]>("fetch_tts_voices", { connectionId }),
  pickAudioFile: () => invoke<string | null>("pick_audio_file"),
  audioPreviewRegenerateTake: () => invoke<null>("audio_preview_regenerate_take"),
  audioPreviewApplySelection: (discardIndices: number[]) =>
    invoke<null>("audio_preview_apply_selection", { discardIndices }),
  readAudioPreviewFile: (takeIndex: number) =>
    invoke<number[] | string>("read_audio_preview_file", { takeIndex }),
  dismissAudioPreview: () => invoke<null>("dismiss_audio_preview"),

  whisperGetStatus: () => invoke<WhisperStatus>("whisper_get_status"),
  whisperDownloadModel: (variant: WhisperVariant) => invoke<null>("whisper_download_model", { variant }),
  whisperCancelDownload: () => invoke<null>("whisper_cancel_download"),
  whisperDeleteModel: () => invoke<null>("whisper_delete_model"),
  whisperStartServer: () => invoke<null>("whisper_start_server"),
  whisperStopServer: () => invoke<null>("whisper_stop_server"),
  whisperInstallComplete: (serverVariant: WhisperServerVariant) =>
    invoke<{ connection_id: string }>("whisper_install_complete", { serverVariant }),
  whisperDownloadServer: (serverVariant: WhisperServerVariant) =>
    invoke<null>("whisper_download_server", { serverVariant }),
  whisperDetectGpu: () =>
    invoke<{ gpu_name: string | null; recommended_variant: WhisperServerVariant }>("whisper_detect_gpu"),
};

/** The three commands that only the main window's frame sends, outside the client. */
export const mainWindowCommands = {
  closeSplash: () => invoke<null>("close_splash"),
  setWindowMode: (mode: string) => invoke<null>("set_window_mode", { mode }),
  setCloseOnX: (close: boolean) => invoke<null>("set_close_on_x", { close }),
};
