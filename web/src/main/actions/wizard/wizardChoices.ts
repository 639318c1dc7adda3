import type { WizardState, WizardType } from "./wizardFlow";

/** The kinds of action the wizard makes, and the stem of their texts. */
export const wizardTypes: { type: WizardType; key: string }[] = [
  { type: "ai_transform", key: "ai" },
  { type: "static_text_paste", key: "text" },
  { type: "local_transform", key: "transform" },
];
export const results = [
  { value: "paste", label: "aw.result_paste", hint: "aw.result_paste_hint" },
  { value: "paste_clipboard", label: "aw.result_paste_clipboard", hint: "aw.result_paste_clipboard_hint" },
  { value: "clipboard", label: "aw.result_clipboard", hint: "aw.result_clipboard_hint" },
  { value: "overlay", label: "aw.result_overlay", hint: "aw.result_overlay_hint" },
] as const;
export const timings = [
  { value: "immediate", label: "aw.timing_immediate", hint: "aw.timing_immediate_hint" },
  { value: "wait_for_enter", label: "aw.timing_enter", hint: "aw.timing_enter_hint" },
  { value: "wait_for_click", label: "aw.timing_click", hint: "aw.timing_click_hint" },
  { value: "wait_for_hotkey", label: "aw.timing_hotkey", hint: "aw.timing_hotkey_hint" },
] as const;
export const overlays = [
  { value: "button", label: "aw.overlay_off", hint: "aw.overlay_off_hint" },
  { value: "always", label: "aw.overlay_always", hint: "aw.overlay_always_hint" },
  { value: "hotkey_only", label: "aw.overlay_hotkey_only", hint: "aw.overlay_hotkey_only_hint" },
] as const;
export const labelOf = (list: readonly { value: string; label: string }[], value: string) =>
  list.find((entry) => entry.value === value)?.label ?? "";

/** What every step after the first is given: the answers so far, and a way to change them. */
export interface StepProps {
  state: WizardState;
  set: (change: Partial<WizardState>) => void;
}
