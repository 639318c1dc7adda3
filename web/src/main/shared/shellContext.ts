import { type ComponentType, createContext, useContext } from "react";
import type { ClipboardMode, UpdateInfo } from "../../runtime/records";
import type { RecorderControls } from "./recording";

export type ToastLevel = "error" | "warning" | "success";
export type SettingsTab = "general" | "actions" | "quick_prompts" | "connections" | "history";
export type WizardMode = "full" | "audio";
export type TourKind = "panel" | "settings" | "post-wizard";

/** What the main window's frame offers the views inside it. */
export interface ShellServices {
  showActionToast: (message: string, level?: ToastLevel) => void;
  /**
   * Steps aside before a run whose result goes into another program. Run the returned step when the run has
   * ended, whatever its outcome.
   */
  handOverFocus: (needed: boolean) => Promise<() => Promise<void>>;
  openSettings: (tab: SettingsTab) => void;
  closeSettings: () => void;
  startTour: (kind: TourKind) => void;
  openWizard: (mode: WizardMode) => void;
  /** True while a run that this window started, or that the core announced, goes on. */
  isProcessing: boolean;
  setProcessing: (running: boolean) => void;
  chainStep: number | null;
  setChainStep: (step: number | null) => void;
  /** The prompt bar's text, which quick prompts and the prompt library fill too. */
  promptText: string;
  setPromptText: (text: string) => void;
  /** How the clipboard joins a prompt bar run; stored in the settings when the user picks one. */
  clipboardMode: ClipboardMode;
  setClipboardMode: (mode: ClipboardMode) => void;
  /** The window's one microphone recording, with its operations. */
  recorder: RecorderControls;
  /** The spoken language picked on each speech action's card, by action id; not stored. */
  chosenLanguages: Record<string, string>;
  chooseLanguage: (actionId: string, code: string) => void;
}

export const ShellContext = createContext<ShellServices | null>(null);

export function useShell(): ShellServices {
  const services = useContext(ShellContext);
  if (!services) throw new Error("useShell must be used within the main window");
  return services;
}

export interface SettingsScreenProps {
  tab: SettingsTab;
  onBack: () => void;
  onContentHeight: (height: number) => void;
  /** The tab and sub-tab that a running tour asks for. */
  forcedTab?: SettingsTab;
  forcedSubTab?: string;
  onStartHelp?: () => void;
  /** Given while an update is offered. */
  onInstallUpdate?: () => void;
}

export interface WizardProps {
  mode: WizardMode;
  onCompleted: () => void;
  onDismissed: () => void;
}

export interface TourProps {
  kind: TourKind;
  onEnd: () => void;
  /** The tour's own buttons lead on to another tour. */
  onSwitch: (kind: TourKind) => void;
  /** A settings step shows its tab and sub-tab. */
  onTab: (tab: SettingsTab) => void;
  onSubTab: (subTab: string) => void;
}

export interface UpdatePromptProps {
  updates: UpdateChecker;
  onClose: () => void;
}

export type UpdateStatus =
  "idle" | "checking" | "available" | "up_to_date" | "error" | "downloading" | "installing";

/** The update check's state for the whole run of the program, and what the user may do with an offer. */
export interface UpdateChecker {
  status: UpdateStatus;
  update: UpdateInfo | null;
  error: string | null;
  check: () => Promise<UpdateInfo | null>;
  install: (update?: UpdateInfo) => Promise<void>;
  skipVersion: () => Promise<void>;
  enableUnattended: () => Promise<void>;
  dismiss: () => void;
}

/**
 * The screens and dialogs that the frame shows. Each is filled in when its view is built; until then what
 * leads to it is not offered: its button is not drawn and the frame does not open it.
 */
export const mainViews: {
  settings?: ComponentType<SettingsScreenProps>;
  wizard?: ComponentType<WizardProps>;
  tour?: ComponentType<TourProps>;
  updatePrompt?: ComponentType<UpdatePromptProps>;
} = {};
