import type { Capability, ConnectionDefinition, CustomField, ProviderPreset } from "../../runtime/records";

/** The connection being edited: a stored record, or the start of a new one. */
export type ConnectionForm = Partial<ConnectionDefinition> &
  Pick<ConnectionDefinition, "capabilities" | "default_for">;

export const capabilityOrder: Capability[] = ["llm", "stt", "vision", "tts", "sts"];

export const capabilityLabelKeys: Record<Capability, string> = {
  llm: "label.text_processing",
  stt: "label.stt_processing",
  vision: "label.image_processing",
  tts: "label.tts_processing",
  sts: "label.sts_processing",
};

/** A connection's name: the service's name with blanks and hyphens as single "-", then up to two capabilities. */
export function connectionNameFor(
  preset: Pick<ProviderPreset, "display_name" | "provider_id"> | undefined,
  capabilities: readonly string[],
): string {
  const base = (preset?.display_name || preset?.provider_id || "").replace(/[\s-]+/g, "-");
  const listed = capabilityOrder.filter((capability) => capabilities.includes(capability));
  if (listed.length === 0 || listed.length >= 3) return base;
  return [base, ...listed].join("-");
}

/**
 * What a model can do, as a connection records it: a chat model that hears audio counts as speech, and a
 * voice model keeps its "tts" or "sts".
 */
export function capabilitiesForModel(preset: ProviderPreset | undefined, model: string): Capability[] {
  const caps = preset?.model_caps?.[model];
  if (!caps) return ["llm"];
  const found: Capability[] = [];
  for (const cap of caps) {
    const read = cap === "audio" ? "stt" : cap;
    if (capabilityOrder.includes(read as Capability) && !found.includes(read as Capability))
      found.push(read as Capability);
  }
  return found.length ? found : ["llm"];
}

export interface ModelSection {
  key: string;
  labelKey: string;
  models: string[];
}

const sectionOrder: { key: string; labelKey: string }[] = [
  { key: "llm+vision+audio", labelKey: "label.section_text_image_voice" },
  { key: "llm+vision", labelKey: "label.section_text_image" },
  { key: "stt", labelKey: "label.section_stt" },
  { key: "llm+audio", labelKey: "label.section_voice_input" },
  { key: "llm", labelKey: "label.section_text_only" },
];

function sectionOf(caps: string[]): string {
  if (caps.includes("stt") || caps.includes("tts") || caps.includes("sts")) return "stt";
  if (caps.includes("vision") && caps.includes("audio")) return "llm+vision+audio";
  if (caps.includes("vision")) return "llm+vision";
  if (caps.includes("audio")) return "llm+audio";
  return "llm";
}

/** The preset's listed models that match what was typed, grouped by what they can do. */
export function modelSuggestionSections(preset: ProviderPreset | undefined, typed: string): ModelSection[] {
  if (!preset) return [];
  const all = [...new Set(Object.values(preset.curated_models ?? {}).flat())];
  const needle = typed.trim().toLowerCase();
  const kept = needle ? all.filter((model) => model.toLowerCase().includes(needle)) : all;
  return sectionOrder
    .map((section) => ({
      ...section,
      models: kept.filter((model) => sectionOf(preset.model_caps?.[model] ?? ["llm"]) === section.key),
    }))
    .filter((section) => section.models.length > 0);
}

/** True when no connection other than the edited one offers the capability. */
export function isFirstForCapability(
  connections: readonly ConnectionDefinition[],
  editedId: string | undefined,
  capability: Capability,
): boolean {
  return !connections.some(
    (connection) => connection.connection_id !== editedId && connection.capabilities.includes(capability),
  );
}

/** The record as it may travel: a secret field's value goes only to the credential store. */
export function withoutSecretValues<T extends { custom_fields?: CustomField[] }>(record: T): T {
  if (!record.custom_fields?.some((field) => field.is_secret && field.value)) return record;
  return {
    ...record,
    custom_fields: record.custom_fields.map((field) => (field.is_secret ? { ...field, value: "" } : field)),
  };
}

/** The models that the preset lists for text, for the wizard's list. */
export function listedTextModels(preset: ProviderPreset): string[] {
  return preset.curated_models?.llm ?? [];
}
