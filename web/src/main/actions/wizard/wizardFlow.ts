import type {
  ActionDefinition,
  ExecutionMode,
  OverlayDisplayType,
  OverlayMode,
  OverlayPosition,
} from "../../../runtime/records";
import { actionBase } from "../actionRules";

export type WizardType = "ai_transform" | "static_text_paste" | "local_transform";
export type PasteTiming = "immediate" | "wait_for_enter" | "wait_for_click" | "wait_for_hotkey";
export type WizardStep =
  "type" | "define" | "result_delivery" | "paste_timing" | "advanced" | "overlay" | "chain" | "summary";

export interface WizardState {
  type: WizardType;
  promptText: string;
  promptEdited: boolean;
  llmConnectionId: string | null;
  staticText: string;
  pattern: string;
  replacement: string;
  name: string;
  description: string;
  enabled: boolean;
  hidden: boolean;
  executionMode: ExecutionMode;
  pasteTiming: PasteTiming;
  autoCopyBefore: boolean;
  autoEnter: boolean;
  overlayMode: OverlayMode;
  overlayPosition: OverlayPosition;
  overlayDuration: number;
  overlayDisplayType: OverlayDisplayType;
  chainedActionId: string | null;
}

export const initialWizardState: WizardState = {
  type: "ai_transform",
  promptText: "",
  promptEdited: false,
  llmConnectionId: null,
  staticText: "",
  pattern: "",
  replacement: "",
  name: "",
  description: "",
  enabled: true,
  hidden: false,
  executionMode: "paste",
  pasteTiming: "immediate",
  autoCopyBefore: false,
  autoEnter: false,
  overlayMode: "button",
  overlayPosition: "cursor",
  overlayDuration: 5,
  overlayDisplayType: "popup",
  chainedActionId: null,
};

/** The steps for the answers given so far: the timing step only for results that are pasted. */
export function stepsFor(state: WizardState): WizardStep[] {
  const pasted = state.executionMode === "paste" || state.executionMode === "paste_clipboard";
  return [
    "type",
    "define",
    "result_delivery",
    ...(pasted ? (["paste_timing"] as const) : []),
    "advanced",
    "overlay",
    "chain",
    "summary",
  ];
}

export function stepComplete(step: WizardStep, state: WizardState): boolean {
  if (step !== "define") return true;
  const text = {
    ai_transform: state.promptText,
    static_text_paste: state.staticText,
    local_transform: state.pattern,
  }[state.type];
  return text.trim() !== "";
}

export const aiTemplates = [
  "translate",
  "grammar",
  "summarize",
  "rewrite",
  "formalize",
  "simplify",
  "bullet_points",
  "email_reply",
  "explain",
  "shorten",
  "expand",
  "friendly",
].map((key) => `aw.ai_template_${key}`);

export const longestName = 500;

/** A typed AI name, which also writes the prompt until the user wrote one by hand. */
export function withAiName(state: WizardState, name: string): WizardState {
  if (name.length > longestName) return state;
  if (state.promptEdited) return { ...state, name };
  return { ...state, name, promptText: name ? `${name}\n\n{selected_text}` : "" };
}

const firstLine = (text: string) => (text.split("\n")[0] ?? "").slice(0, 40);

/** A typed fixed text: the name follows its first line until the user names it otherwise. */
export function withStaticText(state: WizardState, text: string, defaultDescription: string): WizardState {
  const followsText = !state.name || state.name === firstLine(state.staticText);
  return {
    ...state,
    staticText: text,
    name: followsText ? firstLine(text) : state.name,
    description: state.description || defaultDescription,
  };
}

/** The summary's short form of what the action does: at most 80 characters. */
export function summaryText(state: WizardState): string {
  const text = state.promptText || state.staticText || state.pattern;
  return text.length >= 80 ? `${text.slice(0, 80)}...` : text;
}

/** The action the wizard's answers describe. */
export function buildAction(state: WizardState, fallbackName: string): ActionDefinition {
  const base = actionBase(state.type, state.name || fallbackName, state.description);
  const action: ActionDefinition = {
    ...base,
    enabled: state.enabled,
    hidden: state.hidden,
    hotkey_execution_mode: state.executionMode,
    paste_trigger_mode: state.pasteTiming,
    auto_copy_before: state.autoCopyBefore,
    auto_enter: state.autoEnter,
    overlay_mode: state.overlayMode,
    overlay_position: state.overlayPosition,
    overlay_duration_secs: state.overlayDuration,
    overlay_display_type: state.overlayDisplayType,
    capability_requirements: state.type === "ai_transform" ? [{ capability: "llm", min_sequence: 1 }] : [],
    chained_action_id: state.chainedActionId,
  };
  if (state.type === "ai_transform") {
    if (state.promptText) action.prompt_text = state.promptText;
    action.llm_connection_id = state.llmConnectionId;
  } else if (state.type === "static_text_paste") {
    if (state.staticText) action.prompt_text = state.staticText;
  } else
    action.local_transform_config = { type: "regex", pattern: state.pattern, replacement: state.replacement };
  return action;
}
