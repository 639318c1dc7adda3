import type { ActionDefinition, Capability, StoredConnection } from "../../runtime/records";

export type CardKind = "speech" | "speech_to_speech" | "audio_generation" | "save_to_file" | "other";

export interface CardFacts {
  kind: CardKind;
  setupRequired: boolean;
  disabled: boolean;
}

interface CardContext {
  connections: StoredConnection[];
  activeDefaults: Partial<Record<Capability, string>>;
  connected: boolean;
}

const needs = (action: ActionDefinition, capability: Capability) =>
  action.capability_requirements.some((requirement) => requirement.capability === capability);

export function cardKind(action: ActionDefinition): CardKind {
  if (needs(action, "stt")) return "speech";
  if (action.mode === "audio_generation") {
    const type = action.audio_gen_config?.generation_type;
    return type === "voice_changer" || type === "audio_isolation" ? "speech_to_speech" : "audio_generation";
  }
  return action.mode === "save_to_file" ? "save_to_file" : "other";
}

/** What decides a card's look: its kind, whether a connection is missing, and whether it can run at all. */
export function cardFacts(action: ActionDefinition, context: CardContext): CardFacts {
  const kind = cardKind(action);
  const exists = (id: string | null | undefined) =>
    !!id && context.connections.some((connection) => connection.connection_id === id);
  const isSpeech = kind === "speech";
  const needsLlm = needs(action, "llm") || (!isSpeech && action.mode === "ai_transform");
  const llmReady = exists(context.activeDefaults.llm) || exists(action.llm_connection_id);
  const sttReady = exists(context.activeDefaults.stt) || exists(action.stt_connection_id);
  const setupRequired = (needsLlm && !llmReady) || (isSpeech && !sttReady);
  return { kind, setupRequired, disabled: !action.enabled || !context.connected || setupRequired };
}

/** The cards that carry the tour's two targets: the first runnable text card and the first runnable speech card. */
export function tourTargets(facts: CardFacts[]): { text: number; speech: number } {
  return {
    text: facts.findIndex((f) => f.kind !== "speech" && !f.setupRequired),
    speech: facts.findIndex((f) => f.kind === "speech" && !f.setupRequired),
  };
}
