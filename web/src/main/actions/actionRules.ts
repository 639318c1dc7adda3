import type {
  ActionDefinition,
  ActionMode,
  AudioGenConfig,
  Capability,
  CapabilityRequirement,
  SettingsSchema,
  StoredConnection,
  SttConfig,
} from "../../runtime/records";

export type ActionCategory = "ai" | "stt" | "text" | "transform" | "save";
export const categories: ActionCategory[] = ["ai", "stt", "text", "transform", "save"];

const requires = (requirements: CapabilityRequirement[] | undefined, capability: Capability) =>
  (requirements ?? []).some((entry) => entry.capability === capability);

/** An action that records speech: its mode stays "ai_transform", and it needs a speech connection. */
export const isSpeechAction = (action: Pick<ActionDefinition, "capability_requirements">) =>
  requires(action.capability_requirements, "stt");

const modeCategory: Record<ActionMode, ActionCategory> = {
  ai_transform: "ai",
  static_text_paste: "text",
  save_to_file: "save",
  local_transform: "transform",
  audio_generation: "stt",
};

export function categoryOf(action: Pick<ActionDefinition, "mode" | "capability_requirements">) {
  if (isSpeechAction(action) || action.mode === "audio_generation") return "stt";
  return modeCategory[action.mode] ?? "transform";
}

/** The category that an edit leads to, judged by the changed fields alone; none when they decide nothing. */
export function categoryOfChange(change: Partial<ActionDefinition>): ActionCategory | null {
  if (requires(change.capability_requirements, "stt") || change.mode === "audio_generation") return "stt";
  return change.mode ? modeCategory[change.mode] : null;
}

/** Every capability that some connection offers. */
export function offeredCapabilities(connections: StoredConnection[]): Set<Capability> {
  return new Set(connections.flatMap((connection) => connection.capabilities ?? []));
}

export const connectionsOffering = (connections: StoredConnection[], capability: Capability) =>
  connections.filter((connection) => (connection.capabilities ?? []).includes(capability));

/** The capabilities that an action needs and no connection offers. */
export function missingCapabilities(action: ActionDefinition, offered: Set<Capability>): Capability[] {
  return (action.capability_requirements ?? [])
    .map((entry) => entry.capability)
    .filter((capability) => !offered.has(capability));
}

/** Target id to the id of the action that links to it. */
export function predecessorsOf(actions: ActionDefinition[]): Map<string, string> {
  const map = new Map<string, string>();
  for (const action of actions) if (action.chained_action_id) map.set(action.chained_action_id, action.id);
  return map;
}

export const isChainMember = (action: ActionDefinition, predecessors: Map<string, string>) =>
  Boolean(action.chained_action_id) || predecessors.has(action.id);

const longestPath = 51;

/** The chain an action belongs to, from its head onwards. */
export function chainPath(action: ActionDefinition, actions: ActionDefinition[]): ActionDefinition[] {
  const byId = new Map(actions.map((entry) => [entry.id, entry]));
  const predecessors = predecessorsOf(actions);
  let head = action.id;
  const seen = new Set([head]);
  for (let previous = predecessors.get(head); previous && !seen.has(previous); ) {
    head = previous;
    seen.add(head);
    previous = predecessors.get(head);
  }
  const path: ActionDefinition[] = [];
  const walked = new Set<string>();
  for (let id: string | null | undefined = head; id && path.length < longestPath && !walked.has(id); ) {
    const entry = byId.get(id);
    if (!entry) break;
    walked.add(id);
    path.push(entry);
    id = entry.chained_action_id;
  }
  return path;
}

/** What an action may link to: no loop back, no target that is already linked, no speech action. */
export function chainTargets(action: ActionDefinition, actions: ActionDefinition[]): ActionDefinition[] {
  const predecessors = predecessorsOf(actions);
  const upstream = new Set<string>([action.id]);
  for (let previous = predecessors.get(action.id); previous && !upstream.has(previous); ) {
    upstream.add(previous);
    previous = predecessors.get(previous);
  }
  const linked = new Set(
    actions
      .filter((entry) => entry.id !== action.id && entry.chained_action_id)
      .map((entry) => entry.chained_action_id),
  );
  return actions.filter(
    (candidate) => !upstream.has(candidate.id) && !linked.has(candidate.id) && !isSpeechAction(candidate),
  );
}

/** The full order with `id` swapped with its neighbour of the same category; null when it has none. */
export function moveWithinCategory(actions: ActionDefinition[], id: string, offset: -1 | 1): string[] | null {
  const index = actions.findIndex((action) => action.id === id);
  if (index < 0) return null;
  const category = categoryOf(actions[index] as ActionDefinition);
  const same = actions.flatMap((action, at) => (categoryOf(action) === category ? [at] : []));
  const neighbour = same[same.indexOf(index) + offset];
  if (neighbour === undefined) return null;
  const order = actions.map((action) => action.id);
  [order[index], order[neighbour]] = [order[neighbour] as string, order[index] as string];
  return order;
}

export const orderWithLast = (actions: ActionDefinition[], id: string) => [
  ...actions.filter((action) => action.id !== id).map((action) => action.id),
  id,
];

/** The recording options a new speech action starts with. */
function freshSttConfig(settings: SettingsSchema | null, full: boolean): SttConfig {
  const base: SttConfig = {
    stt_languages: settings?.stt_languages ?? [],
    selected_input_language: "",
    stt_output_language: "",
  };
  return full
    ? {
        ...base,
        sample_rate: 16000,
        noise_suppression: false,
        echo_cancellation: false,
        auto_gain_control: true,
      }
    : base;
}

const newFields: Record<
  ActionCategory,
  {
    mode: ActionMode;
    key: string;
    build: (settings: SettingsSchema | null, t: (key: string) => string) => Partial<ActionDefinition>;
  }
> = {
  ai: {
    mode: "ai_transform",
    key: "ai_command",
    build: (settings, t) => {
      const prompt = settings?.default_action_prompt || t("placeholder.default_prompt");
      return {
        capability_requirements: [{ capability: "llm", min_sequence: 1 }],
        ...(prompt ? { prompt_text: prompt } : {}),
      };
    },
  },
  text: { mode: "static_text_paste", key: "text_paste", build: () => ({ capability_requirements: [] }) },
  stt: {
    mode: "ai_transform",
    key: "transcribe",
    build: (settings) => ({
      capability_requirements: [{ capability: "stt", min_sequence: 1 }],
      stt_config: freshSttConfig(settings, true),
    }),
  },
  transform: {
    mode: "local_transform",
    key: "transform",
    build: () => ({
      capability_requirements: [],
      local_transform_config: { type: "regex", pattern: "", replacement: "" },
    }),
  },
  save: {
    mode: "save_to_file",
    key: "save_to_file",
    build: () => ({
      capability_requirements: [],
      save_file_config: { ...defaultSaveFileConfig, save_mode: "dialog" },
    }),
  },
};

export const defaultFilenameTemplate = "{text}_{name}_{date}_{time}";
export const defaultSaveFileConfig = {
  save_mode: "dialog" as const,
  folder_path: null,
  filename_template: defaultFilenameTemplate,
  filename_text_max_chars: 20,
  filename_custom_text: null,
};

/** The fields every new action starts from; the core fills what is left out. */
export function actionBase(mode: ActionMode, name: string, description: string): ActionDefinition {
  const now = new Date().toISOString();
  return {
    id: crypto.randomUUID(),
    kind: "user",
    mode,
    name,
    description,
    enabled: true,
    sequence: 0,
    hidden: false,
    direct_hotkey_double_tap: false,
    hotkey_execution_mode: "paste",
    auto_copy_before: false,
    auto_enter: false,
    capability_requirements: [],
    auto_enable_on_first_llm: false,
    auto_enable_on_first_stt: false,
    auto_enable_on_first_tts: false,
    auto_enable_on_first_sts: false,
    overlay_position: "cursor",
    overlay_duration_secs: 5,
    created_at: now,
    updated_at: now,
  };
}

/** The action that the add button makes in a category, named in the user's language. */
export function newActionFor(
  category: ActionCategory,
  settings: SettingsSchema | null,
  t: (key: string) => string,
): ActionDefinition {
  const fields = newFields[category];
  const base = actionBase(fields.mode, t(`default_name.${fields.key}`), t(`default_desc.${fields.key}`));
  return { ...base, ...fields.build(settings, t) };
}

const defaultNameKeys = [
  "label.new_action",
  "default_name.ai_command",
  "default_name.text_paste",
  "default_name.transcribe",
  "default_name.text_to_speech",
  "default_name.sound_effects",
  "default_name.voice_changer",
  "default_name.audio_cleanup",
  "default_name.transform",
  "default_name.save_to_file",
];

/** A name the program gave, which a change of type may replace. */
const isDefaultLookingName = (name: string, t: (key: string) => string) =>
  !name || defaultNameKeys.some((key) => t(key) === name);

/** Name and description after a change of type: a name the user chose stays. */
function renamedFor(action: ActionDefinition, key: string, t: (key: string) => string) {
  return {
    name: isDefaultLookingName(action.name, t) ? t(`default_name.${key}`) : action.name,
    description: t(`default_desc.${key}`),
  };
}

export type ContentType = "ai" | "text" | "transform" | "speech" | "save";

/** What a click on a type segment saves; fields not named keep their values. */
export function typeSwitchPatch(
  type: ContentType,
  action: ActionDefinition,
  settings: SettingsSchema | null,
  t: (key: string) => string,
): Partial<ActionDefinition> {
  const cleared = { stt_config: undefined, audio_gen_config: undefined };
  switch (type) {
    case "ai":
      return {
        mode: "ai_transform",
        ...renamedFor(action, "ai_command", t),
        capability_requirements: [{ capability: "llm", min_sequence: 1 }],
        prompt_text: action.prompt_text || settings?.default_action_prompt || t("placeholder.default_prompt"),
        ...cleared,
      };
    case "text":
      return {
        mode: "static_text_paste",
        ...renamedFor(action, "text_paste", t),
        capability_requirements: [],
        ...cleared,
      };
    case "transform":
      return {
        mode: "local_transform",
        ...renamedFor(action, "transform", t),
        capability_requirements: [],
        local_transform_config: action.local_transform_config ?? {
          type: "regex",
          pattern: "",
          replacement: "",
        },
        ...cleared,
      };
    case "speech":
      return {
        mode: "ai_transform",
        ...renamedFor(action, "transcribe", t),
        capability_requirements: [{ capability: "stt", min_sequence: 1 }],
        stt_config: action.stt_config ?? freshSttConfig(settings, true),
        prompt_text: undefined,
        local_transform_config: undefined,
        audio_gen_config: undefined,
      };
    case "save":
      return {
        mode: "save_to_file",
        ...renamedFor(action, "save_to_file", t),
        capability_requirements: [],
        stt_config: undefined,
        local_transform_config: undefined,
        audio_gen_config: undefined,
        save_file_config: action.save_file_config ?? { ...defaultSaveFileConfig },
      };
  }
}

export type SpeechKind = "transcribe" | AudioGenConfig["generation_type"];

export const speechKinds: {
  kind: SpeechKind;
  label: string;
  tooltip: string;
  key: string;
  capability: Capability;
}[] = [
  {
    kind: "transcribe",
    label: "mode.stt_short",
    tooltip: "mode.transcribe",
    key: "transcribe",
    capability: "stt",
  },
  {
    kind: "text_to_speech",
    label: "mode.tts_short",
    tooltip: "mode.text_to_speech",
    key: "text_to_speech",
    capability: "tts",
  },
  {
    kind: "sound_effects",
    label: "mode.sfx_short",
    tooltip: "mode.sound_effects",
    key: "sound_effects",
    capability: "tts",
  },
  {
    kind: "voice_changer",
    label: "mode.voice_short",
    tooltip: "mode.voice_changer",
    key: "voice_changer",
    capability: "sts",
  },
  {
    kind: "audio_isolation",
    label: "mode.isolate_short",
    tooltip: "mode.audio_cleanup",
    key: "audio_cleanup",
    capability: "sts",
  },
];

function audioGenDefaults(type: AudioGenConfig["generation_type"]): AudioGenConfig {
  return {
    generation_type: type,
    sfx_loop: false,
    vc_remove_background_noise: false,
    audio_input_mode: "record",
    output_format: "mp3_44100_128",
    num_takes: type === "voice_changer" || type === "audio_isolation" ? 1 : 2,
    show_preview: true,
    keep_unused: false,
    unused_tag: "unused",
    unused_tag_position: "prefix",
    auto_play: false,
    filename_template: defaultFilenameTemplate,
    filename_text_max_chars: 20,
  };
}

/** The active speech kind of an action, or null when it is no speech or sound action. */
export function speechKindOf(action: ActionDefinition): SpeechKind | null {
  if (isSpeechAction(action)) return "transcribe";
  if (action.mode === "audio_generation") return action.audio_gen_config?.generation_type ?? null;
  return null;
}

export function speechKindPatch(
  kind: SpeechKind,
  action: ActionDefinition,
  settings: SettingsSchema | null,
  t: (key: string) => string,
): Partial<ActionDefinition> {
  const entry =
    speechKinds.find((candidate) => candidate.kind === kind) ?? (speechKinds[0] as (typeof speechKinds)[0]);
  const named = renamedFor(action, entry.key, t);
  if (kind === "transcribe")
    return {
      mode: "ai_transform",
      ...named,
      capability_requirements: [{ capability: "stt", min_sequence: 1 }],
      stt_config: action.stt_config ?? freshSttConfig(settings, false),
      prompt_text: undefined,
      audio_gen_config: undefined,
    };
  const current = action.audio_gen_config;
  return {
    mode: "audio_generation",
    ...named,
    capability_requirements: [{ capability: entry.capability, min_sequence: 1 }],
    stt_config: undefined,
    audio_gen_config: current?.generation_type === kind ? current : audioGenDefaults(kind),
  };
}

/** The body sub-tabs an action's mode shows. */
export type CardTab = "trigger" | "content" | "overlay" | "file_output" | "connections";
export function cardTabsFor(mode: ActionMode): CardTab[] {
  const tabs: CardTab[] = ["trigger", "content"];
  if (mode !== "save_to_file" && mode !== "audio_generation") tabs.push("overlay");
  if (mode === "audio_generation" || mode === "save_to_file") tabs.push("file_output");
  if (mode !== "save_to_file") tabs.push("connections");
  return tabs;
}

/** A record with the fields of `patch` laid over it; a field set to undefined leaves the record. */
export function mergeAction(action: ActionDefinition, patch: Partial<ActionDefinition>): ActionDefinition {
  const merged: Record<string, unknown> = { ...action, ...patch };
  for (const [key, value] of Object.entries(patch)) if (value === undefined) delete merged[key];
  return merged as unknown as ActionDefinition;
}
