import { ipc } from "../../runtime/ipc";
import { errorText, logError } from "../../runtime/log";
import type {
  ClipboardSnapshot,
  ConnectionDefinition,
  ProviderPreset,
  StoredConnection,
} from "../../runtime/records";
import { capabilitiesForModel, connectionNameFor } from "../connections/connectionRules";

export type WizardResult = { success: true } | { success: false; error: string };

/** The presets that bring a speech connection of their own. */
export const audioProvidersOf = (providers: ProviderPreset[]) =>
  providers.filter((preset) => !preset.hidden && preset.child_presets.length > 0);

/**
 * The key that a copied text offers, or null: one word without blanks, not one of our own texts, and new
 * since the last look, so that copying the same text again does not overwrite what the user typed.
 */
export function keyFromClipboard(
  snapshot: ClipboardSnapshot | null,
  lastSeen: string | null,
  ownTexts: string[],
): string | null {
  if (snapshot?.content_type !== "text") return null;
  const text = (snapshot.full_text ?? snapshot.preview ?? "").trim();
  if (!text || /\s/.test(text) || text === lastSeen || ownTexts.includes(text)) return null;
  return text;
}

export interface TestAndSaveInput {
  preset: ProviderPreset;
  modelId: string;
  endpointUrl: string;
  apiKey: string;
  testMessage: string;
}

/**
 * Creates the connection, stores its key and tests it. A refused test keeps the connection for "save anyway";
 * a failing command removes it again.
 */
export async function testAndSave(
  input: TestAndSaveInput,
): Promise<{ result: WizardResult; pendingId: string | null }> {
  const { preset } = input;
  const model = input.modelId || preset.recommended_model || "";
  const capabilities = model ? capabilitiesForModel(preset, model) : ["llm" as const];
  const id = crypto.randomUUID();
  const connection: ConnectionDefinition = {
    connection_id: id,
    display_name: connectionNameFor(preset, capabilities),
    provider_id: preset.provider_id,
    model_id: model,
    capabilities,
    default_for: [],
    auth_method: "api_key",
    endpoint_url: preset.requires_endpoint ? input.endpointUrl.trim() || null : null,
    parent_id: null,
    custom_fields: [],
  };
  try {
    await ipc.createConnection(connection);
    if (input.apiKey) await ipc.saveSecret(id, input.apiKey);
    const answer = await ipc.testConnection(id, input.testMessage);
    if (!answer.success) return { result: { success: false, error: answer.error }, pendingId: id };
    await createChildren(preset, id);
    return { result: { success: true }, pendingId: null };
  } catch (error) {
    await ipc.deleteConnection(id).catch(() => {});
    return { result: { success: false, error: errorText(error) }, pendingId: null };
  }
}

export async function createChildren(preset: ProviderPreset, parentId: string): Promise<void> {
  for (const child of preset.child_presets)
    await ipc
      .createChildConnection(parentId, child.preset_id)
      .catch((error) => logError(`[Wizard] Failed to create child preset ${child.preset_id}`, error));
}

export type DefaultsGroup = "llm" | "vision" | "stt";

/** The connections that compete for each default; a speech connection is a child or one without text. */
export function defaultsGroups(connections: StoredConnection[]): Record<DefaultsGroup, StoredConnection[]> {
  return {
    llm: connections.filter((connection) => connection.capabilities.includes("llm")),
    vision: connections.filter((connection) => connection.capabilities.includes("vision")),
    stt: connections.filter(
      (connection) =>
        connection.capabilities.includes("stt") &&
        (connection.parent_id || !connection.capabilities.includes("llm")),
    ),
  };
}

export const needsDefaultsChoice = (connections: StoredConnection[]) =>
  Object.values(defaultsGroups(connections)).some((group) => group.length > 1);
