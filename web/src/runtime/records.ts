/**
 * The records that cross the bridge, in the core's own JSON form (snake_case keys). Fields that the core may
 * leave out are optional; everything else is always present in its answers.
 */

export type Capability = "llm" | "stt" | "vision" | "tts" | "sts";
export type ExecutionMode = "paste" | "paste_clipboard" | "clipboard" | "overlay";
export type ClipboardMode = "include" | "include_swapped" | "merge" | "merge_swapped" | "exclude" | "forward";
export type ActionMode =
  "ai_transform" | "audio_generation" | "static_text_paste" | "save_to_file" | "local_transform";
export type AudioMode = "instruct" | "transcribe";
export type OverlayPosition = "cursor" | "upper_left" | "upper_right" | "lower_left" | "lower_right";
export type OverlayMode = "button" | "always" | "hotkey_only";
export type OverlayDisplayType = "popup" | "chat" | "sidebar_chat";
export type TimerStyle = "bar" | "countdown";
export type OpacityMode = "background" | "full";
export type WindowMode = "always_taskbar" | "always_tray" | "usually_tray";
export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

export interface SttLanguage {
  code: string;
  name: string;
}

/** An action's recording options; one that is left out follows the global setting. */
export interface AudioOptions {
  preferred_microphone_id?: string;
  sample_rate?: number;
  noise_suppression?: boolean;
  echo_cancellation?: boolean;
  auto_gain_control?: boolean;
  stt_retry_count?: number;
  stt_unwrap_json?: boolean;
  stt_fallback_model?: string;
  stt_fallback_retry_count?: number;
}

export interface SttConfig extends AudioOptions {
  stt_languages: SttLanguage[];
  selected_input_language: string;
  stt_output_language: string;
}

export interface TtsVoiceSettings {
  stability?: number;
  similarity_boost?: number;
  style?: number;
  speed?: number;
  use_speaker_boost?: boolean;
}

export interface SaveFileConfig {
  save_mode: "dialog" | "auto_folder";
  folder_path: string | null;
  filename_template: string;
  filename_text_max_chars: number;
  filename_custom_text: string | null;
}

export interface AudioGenConfig {
  generation_type: "text_to_speech" | "sound_effects" | "voice_changer" | "audio_isolation";
  voice_id?: string;
  language_code?: string;
  seed?: number;
  voice_settings?: TtsVoiceSettings;
  sfx_duration_seconds?: number;
  sfx_prompt_influence?: number;
  sfx_loop: boolean;
  vc_remove_background_noise: boolean;
  audio_input_mode: "record" | "file_picker";
  output_format: string;
  num_takes: number;
  show_preview: boolean;
  keep_unused: boolean;
  unused_tag: string;
  unused_tag_position: "prefix" | "suffix";
  auto_play: boolean;
  save_config?: SaveFileConfig;
  filename_template: string;
  filename_text_max_chars: number;
  filename_custom_text?: string;
}

export interface LocalTransformConfig {
  type: "regex" | "markdown" | "json";
  pattern: string;
  replacement: string;
}

export interface CapabilityRequirement {
  capability: Capability;
  min_sequence: number;
}

/** Optional fields are left out of the core's answer when empty or at their default. */
export interface ActionDefinition {
  id: string;
  /** "user" for the user's own actions, "custom" for the built-in ones. */
  kind: "custom" | "user";
  mode: ActionMode;
  name: string;
  description: string;
  enabled: boolean;
  sequence: number;
  hidden: boolean;
  direct_hotkey?: string;
  direct_hotkey_double_tap: boolean;
  mouse_trigger?: string;
  hotkey_execution_mode: ExecutionMode;
  panel_quick_key?: number;
  auto_copy_before: boolean;
  auto_enter: boolean;
  clipboard_auto_clear_seconds?: number | null;
  /** "immediate" when left out. */
  paste_trigger_mode?: "immediate" | "wait_for_enter" | "wait_for_click" | "wait_for_hotkey";
  capability_requirements: CapabilityRequirement[];
  prompt_text?: string;
  prompt_type?: string;
  llm_connection_id?: string | null;
  stt_connection_id?: string | null;
  vision_connection_id?: string | null;
  local_transform_config?: LocalTransformConfig;
  save_file_config?: SaveFileConfig;
  stt_config?: SttConfig;
  audio_gen_config?: AudioGenConfig;
  audio_mode?: AudioMode;
  audio_gen_connection_id?: string | null;
  chained_action_id?: string | null;
  auto_enable_on_first_llm: boolean;
  auto_enable_on_first_stt: boolean;
  auto_enable_on_first_tts: boolean;
  auto_enable_on_first_sts: boolean;
  /** "button" when left out. */
  overlay_mode?: OverlayMode;
  overlay_position: OverlayPosition;
  overlay_duration_secs: number;
  /** "popup" when left out. */
  overlay_display_type?: OverlayDisplayType;
  /** "countdown" when left out. */
  overlay_timer_style?: TimerStyle;
  created_at: string;
  updated_at: string;
}

export interface CustomField {
  name: string;
  value: string;
  transport: "header" | "query" | "body";
  is_secret: boolean;
}

export interface CustomApiKeyValue {
  key: string;
  value: string;
}

export type CustomApiAuthType =
  | "bearer"
  | "none"
  | "basic"
  | { api_key_header: { header_name: string } }
  | { api_key_query: { param_name: string } };

export interface CustomApiStep {
  name: string;
  method: "GET" | "POST" | "PUT" | "PATCH" | "DELETE";
  url: string;
  auth: { auth_type: CustomApiAuthType; credential: string } | null;
  headers: CustomApiKeyValue[];
  body: string | null;
  body_content_type: string | null;
  extract: { variable_name: string; source: "body" | "header" | "status_code"; path: string }[];
  stream_path: string | null;
  on_error: "stop" | "continue" | "skip";
  timeout_secs?: number;
  condition?: string;
  loop_config?: { max_iterations: number; break_when?: string; result_mode: "append" | "last" };
  multipart_parts?: {
    name: string;
    value: string;
    part_type: "text" | "file";
    filename?: string;
    content_type?: string;
  }[];
}

export interface CustomApiConfig {
  version: number;
  variables: {
    name: string;
    source: "vault" | "config" | "builtin";
    default_value: string | null;
    description: string | null;
  }[];
  steps: CustomApiStep[];
  result_from: string;
}

export interface CustomApiValidationIssue {
  level: "error" | "warning";
  message: string;
  path: string;
}

/** Optional fields are left out of the core's answer when empty. */
export interface ConnectionDefinition {
  connection_id: string;
  display_name: string;
  provider_id: string;
  capabilities: Capability[];
  model_id: string;
  default_for: Capability[];
  parent_id?: string | null;
  endpoint_url?: string | null;
  audio_mode?: AudioMode | null;
  auth_method: "api_key" | "oauth2" | "none";
  token_url?: string | null;
  api_version?: string | null;
  api_format?: string | null;
  custom_fields?: CustomField[];
  custom_api_config?: CustomApiConfig | null;
  system_prompt?: string | null;
  system_prompt_transcribe?: string | null;
  system_prompt_promptbar?: string | null;
  system_prompt_chat?: string | null;
  transcription_hint?: string | null;
  max_completion_tokens?: number | null;
  keep_alive_minutes?: number | null;
}

/** A connection as `get_connections` answers it. */
export interface StoredConnection extends ConnectionDefinition {
  has_secret: boolean;
  has_custom_field_secrets: boolean;
}

export interface ChildPreset {
  preset_id: string;
  /** A locale key. */
  label: string;
  description: string;
  model_id: string;
  capabilities: Capability[];
  default_for: Capability[];
  /** The higher wins. */
  default_priority: number;
}

export interface ProviderPreset {
  provider_id: string;
  display_name: string;
  description: string;
  capabilities: Capability[];
  requires_auth: boolean;
  requires_endpoint: boolean;
  default_endpoint_url?: string;
  provider_class: "cloud" | "local";
  hidden: boolean;
  curated_models: Partial<Record<Capability, string[]>>;
  /** Model id to capabilities; "audio" marks a chat model that hears audio. */
  model_caps: Record<string, string[]>;
  setup_hint?: string;
  api_key_help_url?: string;
  supported_auth_methods: string[];
  child_presets: ChildPreset[];
  recommended_model?: string;
  has_custom_config: boolean;
  supported_api_formats?: string[];
  stt_supports_prompts: boolean;
  stt_fallback_model?: string;
  stt_fallback_retry_count?: number;
  protocol: string;
}

export interface MainTrigger {
  hotkey: string;
  double_tap: boolean;
  second_v_timeout_ms: number;
  mouse_trigger: string | null;
}

export interface AppSection {
  theme: string;
  language: string;
  ui_opacity: number;
  ui_opacity_full: number;
  ui_opacity_mode: OpacityMode;
  ui_scale: number;
  auto_resize: boolean;
  ui_color: string;
  ui_text_color: string;
  ui_box_color: string;
  ui_gradient_color_1: string;
  ui_gradient_color_2: string;
  window_mode: WindowMode;
  close_on_x: boolean;
  show_help_button: boolean;
  autostart: boolean;
  auto_update: boolean;
  unattended_update: boolean;
  skipped_update_version: string | null;
  last_update_check: string | null;
  default_save_folder: string | null;
  /** 0 leaves the clipboard alone. */
  clipboard_auto_clear_seconds: number;
  window_x: number | null;
  window_y: number | null;
}

export type RoutingDefaultKey = `default_${Capability}_connection_id`;
export type HotkeyMode = "passive" | "consume_native" | "consume_grab";

export interface GlobalAudioOptions {
  sample_rate: number;
  noise_suppression: boolean;
  echo_cancellation: boolean;
  auto_gain_control: boolean;
  stt_retry_count: number;
  stt_unwrap_json: boolean;
  stt_fallback_model: string | null;
  stt_fallback_retry_count: number;
  stt_filter_cjk_hallucinations: boolean;
}

/** The appearance fields of one overlay, under its prefix. */
type OverlayLook<P extends string> = {
  [K in `${P}_scale` | `${P}_opacity` | `${P}_opacity_full`]: number;
} & { [K in `${P}_opacity_mode`]: OpacityMode } & {
  [K in `${P}_bg_color` | `${P}_text_color` | `${P}_box_color`]: string | null;
};

/** A scope's recording options, each null to follow the audio section. */
type ScopedAudio<P extends string> = {
  [K in `${P}_preferred_microphone_id` | `${P}_stt_fallback_model`]: string | null;
} & {
  [K in `${P}_sample_rate` | `${P}_stt_retry_count` | `${P}_stt_fallback_retry_count`]: number | null;
} & {
  [K in
    | `${P}_noise_suppression`
    | `${P}_echo_cancellation`
    | `${P}_auto_gain_control`
    | `${P}_stt_unwrap_json`]: boolean | null;
};

/** The settings record as `get_settings` answers it: every field is present, absent texts as null. */
export type SettingsSchema = {
  schema_version: number;
  app: AppSection;
  actions: { main_trigger: MainTrigger };
  routing_defaults: Record<RoutingDefaultKey, string | null>;
  history: {
    enabled: boolean;
    max_entries: number;
    clipboard_history_enabled: boolean;
    full_text_max_chars: number;
  };
  privacy: Record<string, never>;
  audio: GlobalAudioOptions;
  logging: { enabled: boolean; max_lines: number; debug: boolean };
  safety: { daily_api_call_limit: number };
  default_action_prompt: string;
  show_qp_image: boolean;
  show_qp_text_language: boolean;
  show_qp_text_general: boolean;
  show_qp_audio: boolean;
  prompt_library_show_quick_prompts: boolean;
  prompt_library_show_action_prompts: boolean;
  prompt_library_show_user_prompts: boolean;
  prompt_library_show_connection_prompts: boolean;
  prompt_library_hotkey: string | null;
  prompt_library_hotkey_double_tap: boolean;
  prompt_library_mouse_trigger: string | null;
  prompt_library_overlay_show_edit_delete: boolean;
  chat_llm_connection_id: string | null;
  chat_stt_connection_id: string | null;
  chat_hotkey: string | null;
  chat_hotkey_double_tap: boolean;
  chat_mouse_trigger: string | null;
  repaste_hotkey: string | null;
  repaste_hotkey_double_tap: boolean;
  repaste_mouse_trigger: string | null;
  chat_persist_history: boolean;
  hotkey_mode: HotkeyMode;
  promptbar_clipboard_mode: ClipboardMode;
  promptbar_execution_mode: ExecutionMode;
  promptbar_overlay_mode: OverlayMode;
  promptbar_overlay_position: OverlayPosition;
  promptbar_overlay_duration_secs: number;
  promptbar_overlay_display_type: OverlayDisplayType;
  promptbar_overlay_timer_style: TimerStyle;
  promptbar_llm_connection_id: string | null;
  promptbar_stt_connection_id: string | null;
  promptbar_chained_action_id: string | null;
  promptbar_auto_enter: boolean;
  stt_languages: SttLanguage[];
  stt_output_language: string;
  preferred_microphone_id: string | null;
  /** Filled by the core on every load; never stored. */
  curated_stt_languages: SttLanguage[];
  setup_wizard_dismissed: boolean;
  post_wizard_tour_pending: boolean;
  whisper_installed_model: string | null;
  whisper_server_variant: string | null;
  whisper_auto_start: boolean;
} & OverlayLook<"prompt_library_overlay"> &
  OverlayLook<"result_overlay"> &
  OverlayLook<"recording_overlay"> &
  OverlayLook<"chat_overlay"> &
  ScopedAudio<"chat"> &
  ScopedAudio<"promptbar">;

type Section = "app" | "actions" | "history" | "audio" | "logging" | "safety";

/**
 * What `patch_settings` takes: any root fields, a nested section sent whole. The core refuses the fields that
 * only their own commands change.
 */
export type SettingsPatch = Partial<
  Omit<SettingsSchema, "schema_version" | "curated_stt_languages" | "routing_defaults" | Section>
> &
  Partial<Pick<SettingsSchema, Section>>;

export interface PromptLibraryEntry {
  id: string;
  category: "user" | "action" | "connection";
  label: string;
  prompt_text: string;
  is_default: boolean;
  metadata?: JsonValue;
}

export type QuickPromptAction = "fill" | "execute_copy" | "execute_paste";

export interface QuickPrompt {
  id: string;
  label: string;
  description: string;
  prompt_text: string;
  /** One that the program supplies. */
  is_default: boolean;
  enabled: boolean;
  for_content_type: "image" | "text_language" | "text_general" | "audio";
  left_action: QuickPromptAction;
  right_action: QuickPromptAction;
}

/** A phrase and the day it was added, "%Y-%m-%d". */
export interface PhraseEntry {
  phrase: string;
  added: string;
}

export interface RetryPhrases {
  version: number;
  language: string;
  share_enabled: boolean;
  max_response_length: number | null;
  phrases: PhraseEntry[];
}

export interface StripPhrases {
  version: number;
  phrases: PhraseEntry[];
}

export type ClipboardContentType = "text" | "image" | "audio" | "files" | "empty";

export interface ClipboardSnapshot {
  content_type: ClipboardContentType;
  preview: string;
  char_count: number;
  full_text?: string | null;
}

/** One run, transcription or clipboard capture. Optional fields are left out when empty. */
export interface HistoryEntry {
  id: string;
  action_id: string;
  action_name: string;
  /** Seconds since 1970. */
  timestamp: number;
  /** Seconds. */
  duration: number;
  input_preview: string;
  output_preview: string;
  input_full: string;
  output_full: string;
  model_id: string;
  connection_name?: string;
  is_local?: boolean;
  status: "success" | "error" | "cancelled" | "pending" | "success (chain step)";
  image_base64?: string;
  audio_base64?: string;
  audio_mode?: AudioMode;
  /** "clipboard" for a clipboard capture, else empty. */
  entry_type: "" | "clipboard";
  prompt_tokens?: number;
  completion_tokens?: number;
  total_tokens?: number;
  chain_id?: string;
  chain_step_index?: number;
  media_skipped_reason?: string;
  rerun_stt_connection_id?: string;
  rerun_stt_languages?: SttLanguage[];
  rerun_stt_retry_count?: number;
  rerun_stt_unwrap_json?: boolean;
  rerun_stt_fallback_model?: string;
  rerun_stt_fallback_retry_count?: number;
  rerun_count: number;
  stt_note?: string;
}

export interface ConnectionTokenStats {
  total_prompt_tokens: number;
  total_completion_tokens: number;
  total_tokens: number;
  action_count: number;
  last_used?: string | null;
  last_reset?: string | null;
}

export interface TokenUsage {
  prompt_tokens: number;
  completion_tokens: number;
  total_tokens: number;
}

export interface ChatMessage {
  role: "user" | "assistant" | "system";
  content: string;
  /** Seconds since 1970. */
  timestamp: number;
  token_usage?: TokenUsage | null;
}

export interface ChatConversationSummary {
  id: string;
  title: string;
  connection_id: string;
  message_count: number;
  created_at: string;
  updated_at: string;
}

export interface ChatConversation {
  id: string;
  title: string;
  connection_id: string;
  system_prompt?: string | null;
  messages: ChatMessage[];
  created_at: string;
  updated_at: string;
}

export interface ChatClipboard {
  content_type: "text" | "image" | "files" | "empty";
  text?: string | null;
  image_base64?: string | null;
  file_paths?: string[] | null;
}

export interface ChatAttachment {
  attachment_type: "image" | "audio" | "text";
  display_name: string;
  content_text?: string | null;
  image_base64?: string | null;
  audio_base64?: string | null;
}

export type WhisperVariant = "small" | "medium" | "large_v3";
export type WhisperServerVariant = "cpu" | "open_blas" | "cuda";

export interface WhisperStatus {
  installed: boolean;
  model_variant: WhisperVariant | null;
  model_filename?: string | null;
  server_running: boolean;
  server_port?: number | null;
  downloading: boolean;
  download_progress_bytes?: number;
  download_total_bytes?: number;
  server_binary_installed: boolean;
  server_variant: WhisperServerVariant | null;
  model_verified?: boolean;
  server_verified?: boolean;
}

export interface UpdateInfo {
  version: string;
  notes: string;
  date: string;
  download_url: string;
  allow_unsigned: boolean;
  /** False where this build holds no key to check an installer: it tells of the release but installs nothing. */
  installable: boolean;
}

export interface ImportSummary {
  actions_imported: number;
  user_prompts_imported: number;
  backup_path?: string | null;
  connection_ids_cleared: number;
  chains_cleared: number;
  /** Actions of the bundle left out because an earlier one had their id. */
  repeated_ids_dropped: number;
  /** Hotkeys and mouse triggers cleared that another action or the program itself already uses. */
  bindings_cleared: number;
  warning?: string | null;
}

export interface RunResult {
  result: string;
}

export type ConnectionTestResult = { success: true; response: string } | { success: false; error: string };

export type ModelCatalogRefresh =
  | { status: "ok"; message: string; total_models: number; providers_updated: number }
  | { status: "error"; message: string };

export interface TtsVoice {
  voice_id: string;
  name: string;
  category: string;
}

export interface CustomApiStepDebug {
  step_index: number;
  step_name: string;
  skipped: boolean;
  request_url: string;
  request_method: CustomApiStep["method"];
  request_headers: CustomApiKeyValue[];
  request_body: string | null;
  response_status: number | null;
  response_headers: CustomApiKeyValue[];
  response_body_preview: string | null;
  extracted_variables: CustomApiKeyValue[];
  duration_ms: number;
  error: string | null;
  loop_iterations: number | null;
}

export interface TemplateGalleryEntry {
  id: string;
  name: string;
  description: string;
  author: string;
  tags: string[];
  url: string;
}

/** The answer of `get_ui_text`: locale key to text. */
export type UiText = Record<string, string>;
