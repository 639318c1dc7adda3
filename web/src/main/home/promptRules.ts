import type {
  Capability,
  ClipboardContentType,
  ClipboardMode,
  ExecutionMode,
  QuickPrompt,
  QuickPromptAction,
  StoredConnection,
} from "../../runtime/records";

/** The clipboard joins a prompt only when it holds text or an image. */
export const clipboardUsable = (kind: ClipboardContentType | undefined) =>
  kind === "text" || kind === "image";

/** Whether the run buttons are off for this clipboard mode, typed text and clipboard content. */
export function runBlocked(mode: ClipboardMode, hasText: boolean, usable: boolean): boolean {
  if (mode === "exclude") return !hasText;
  if (mode === "forward") return !usable;
  return !hasText && !usable;
}

/** The quick prompts that fit what the clipboard holds, in the order the row shows them. */
export function quickPromptsFor(
  prompts: QuickPrompt[],
  kind: ClipboardContentType | undefined,
): QuickPrompt[] {
  const enabled = prompts.filter((prompt) => prompt.enabled);
  const of = (type: QuickPrompt["for_content_type"]) => enabled.filter((p) => p.for_content_type === type);
  if (kind === "image" && of("image").length > 0) return of("image");
  if (kind === "audio" && of("audio").length > 0) return of("audio");
  if (kind === "text") return [...of("text_language"), ...of("text_general")];
  return [];
}

/** The execution mode that a quick-prompt button part runs, or none for one that only fills the input. */
export function quickPromptMode(action: QuickPromptAction): "paste" | "clipboard" | null {
  if (action === "fill") return null;
  return action === "execute_paste" ? "paste" : "clipboard";
}

const builtInInstructId = "qp-audio-instruct";

/**
 * What an audio quick prompt asks the core to do with the recording. The built-in "Instruct" prompt answers the
 * audio; its prompt text alone would only be transcribed.
 */
export function audioModeOf(prompt: QuickPrompt): string {
  return prompt.id === builtInInstructId ? "instruct" : prompt.prompt_text;
}

/** The label of a free prompt: its first 40 characters. */
export const freePromptLabel = (text: string) => Array.from(text).slice(0, 40).join("");

/** The capability whose connection serves the prompt bar for this content. */
export function servedCapability(mode: ClipboardMode, kind: ClipboardContentType | undefined): Capability {
  if (mode === "exclude") return "llm";
  if (kind === "image") return "vision";
  if (kind === "audio") return "stt";
  return "llm";
}

export interface Candidate {
  connection: StoredConnection;
  /** 1-based position in the whole connection list. */
  number: number;
  customApi: boolean;
  name: string;
}

/**
 * The connections that offer a capability, custom API ones last. Alike names are told apart by their models;
 * a custom API connection says it may be cloud or local.
 */
export function candidatesFor(
  connections: StoredConnection[],
  capability: Capability,
  customApiLabel: string,
): Candidate[] {
  const offering = connections.filter((connection) => connection.capabilities.includes(capability));
  const isCustom = (connection: StoredConnection) => connection.provider_id === "custom_api";
  const ordered = [...offering.filter((c) => !isCustom(c)), ...offering.filter(isCustom)];
  const baseName = (connection: StoredConnection) => connection.display_name || connection.provider_id;
  const counts = new Map<string, number>();
  for (const connection of ordered)
    counts.set(baseName(connection), (counts.get(baseName(connection)) ?? 0) + 1);
  return ordered.map((connection) => {
    const customApi = isCustom(connection);
    const base = baseName(connection);
    let name = base;
    if (customApi) name = `${base} (${customApiLabel})`;
    else if ((counts.get(base) ?? 0) > 1 && connection.model_id) name = `${base} (${connection.model_id})`;
    return { connection, number: connections.indexOf(connection) + 1, customApi, name };
  });
}

export const capabilityLabelKey: Record<Capability, string> = {
  llm: "label.text_processing",
  stt: "label.stt_processing",
  vision: "label.image_processing",
  tts: "label.tts_processing",
  sts: "label.sts_processing",
};

export const clipboardModes: { mode: ClipboardMode; described: boolean }[] = [
  { mode: "include", described: true },
  { mode: "include_swapped", described: true },
  { mode: "merge", described: false },
  { mode: "merge_swapped", described: false },
  { mode: "exclude", described: false },
  { mode: "forward", described: false },
];

export const executionModes: { mode: ExecutionMode; tooltip: string }[] = [
  { mode: "overlay", tooltip: "tooltip.execute_overlay" },
  { mode: "clipboard", tooltip: "tooltip.execute_clipboard" },
  { mode: "paste_clipboard", tooltip: "tooltip.execute_paste_clipboard" },
  { mode: "paste", tooltip: "tooltip.execute_paste" },
];
