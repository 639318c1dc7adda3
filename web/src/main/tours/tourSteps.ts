import type { SettingsTab, TourKind } from "../shared/shellContext";

export type Placement = "center" | "top" | "bottom" | "inside";

/** One card of a tour: what it points at, what it says, and the settings tab that shows its target. */
export interface TourStep {
  /** The element's "data-tour-id"; none for a card in the middle of the window. */
  targetId?: string;
  titleKey: string;
  bodyKey: string;
  placement: Placement;
  tab?: SettingsTab;
  subTab?: string;
  /** The key of the section's name, offered by the skip button of the section before. */
  sectionLabel?: string;
}

type PanelRow = [key: string, target: string | undefined, placement: Placement];

// The home view, from the clipboard down to the action cards.
const panelRows: PanelRow[] = [
  ["welcome", undefined, "center"],
  ["clipboard", "clipboard-preview", "bottom"],
  ["qp", "quick-prompts", "bottom"],
  ["input", "prompt-input", "bottom"],
  ["clipboard_mode", "clipboard-mode", "top"],
  ["promptbar_exec", "promptbar-exec-buttons", "top"],
  ["connection", "connection-selector", "bottom"],
  ["pl", "prompt-library", "bottom"],
  ["chat", "chat-button", "top"],
  ["history", "history-button", "bottom"],
  ["action_buttons", "action-card-text", "top"],
  ["action_stt", "action-card-stt", "top"],
  ["panel_finish", undefined, "center"],
];

type SettingsRow = [
  key: string,
  target: string | undefined,
  placement: Placement,
  place: `${SettingsTab}/${string}` | SettingsTab | "",
  section: string,
];

// Every screen of the settings, tab by tab; a place is "tab" or "tab/sub-tab".
const settingsRows: SettingsRow[] = [
  ["header", "settings-feedback", "bottom", "", "header"],
  ["hotkey", "settings-hotkey-chord", "bottom", "general/general", "general"],
  ["window", "settings-window-behavior", "bottom", "general/general", "general"],
  ["startup", "settings-startup", "bottom", "general/general", "general"],
  ["appearance", "settings-appearance", "inside", "general/appearance", "general"],
  ["audio", "settings-audio", "inside", "general/audio", "general"],
  ["hotkeys", "settings-hotkeys-table", "inside", "general/hotkeys", "general"],
  ["chat", "settings-chat-section", "inside", "general/chat", "general"],
  ["promptbar", "settings-promptbar", "inside", "general/promptbar", "general"],
  ["logging", "settings-logging", "bottom", "general/logging", "general"],
  ["restore", "settings-restore-defaults", "bottom", "general/data", "general"],
  ["data", "settings-data-mgmt", "bottom", "general/data", "general"],
  ["actions_header", "settings-actions-header", "bottom", "actions", "actions"],
  ["categories", "settings-actions-categories", "bottom", "actions", "actions"],
  ["dd_name", "settings-action-name", "bottom", "actions/trigger", "actions"],
  ["dd_triggers", "settings-action-triggers", "bottom", "actions/trigger", "actions"],
  ["dd_toggles", "settings-action-toggles", "bottom", "actions/trigger", "actions"],
  ["dd_exec_mode", "settings-action-exec-mode", "bottom", "actions/trigger", "actions"],
  ["dd_paste_trigger", "settings-action-paste-trigger", "bottom", "actions/trigger", "actions"],
  ["dd_auto", "settings-action-auto", "bottom", "actions/trigger", "actions"],
  ["dd_delete", "settings-action-delete", "top", "actions/trigger", "actions"],
  ["dd_mode", "settings-action-mode", "bottom", "actions/content", "actions"],
  ["dd_prompt", "settings-action-prompt", "bottom", "actions/content", "actions"],
  ["dd_overlay", "settings-action-overlay", "bottom", "actions/overlay", "actions"],
  ["dd_conn", "settings-action-connections", "bottom", "actions/connections", "actions"],
  ["dd_chain", "settings-action-chain", "bottom", "actions/connections", "actions"],
  ["dd_summary", undefined, "center", "", "actions"],
  ["qp_overview", "settings-qp-overview", "bottom", "quick_prompts", "quick_prompts"],
  ["qp_categories", "settings-qp-categories", "inside", "quick_prompts", "quick_prompts"],
  ["conn_list", "settings-conn-list", "inside", "connections", "connections"],
  ["conn_wizard", "settings-conn-wizard", "bottom", "connections", "connections"],
  ["conn_form", "settings-conn-form", "top", "connections", "connections"],
  ["history_ctrl", "settings-history-controls", "bottom", "history", "history"],
  ["history_list", "settings-history-entries", "bottom", "history", "history"],
  ["finish", undefined, "center", "", ""],
];

const panelTour: TourStep[] = panelRows.map(([key, targetId, placement]) => ({
  targetId,
  titleKey: `tour.${key}_title`,
  bodyKey: `tour.${key}_body`,
  placement,
}));

const settingsTour: TourStep[] = settingsRows.map(([key, targetId, placement, place, section]) => {
  const [tab, subTab] = place.split("/");
  return {
    targetId,
    titleKey: `tour.stour_${key}_title`,
    bodyKey: `tour.stour_${key}_body`,
    placement,
    tab: (tab || undefined) as SettingsTab | undefined,
    subTab,
    sectionLabel: section ? `tour.section_${section}` : undefined,
  };
});

const postWizardTour: TourStep[] = [
  {
    targetId: "help-button",
    titleKey: "tour.post_wizard_title",
    bodyKey: "tour.post_wizard_body",
    placement: "top",
  },
];

export const tours: Record<TourKind, TourStep[]> = {
  panel: panelTour,
  settings: settingsTour,
  "post-wizard": postWizardTour,
};
