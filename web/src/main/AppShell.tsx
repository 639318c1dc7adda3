import { useCallback, useEffect, useMemo, useState } from "react";
import { useApp } from "../runtime/AppProvider";
import { windowEvents } from "../runtime/bridge";
import { ipc, mainWindowCommands } from "../runtime/ipc";
import { logError } from "../runtime/log";
import type { ClipboardMode, WindowMode } from "../runtime/records";
import { currentWindow } from "../runtime/shell";
import { Text } from "../widgets/Text";
import { ConfigConflictDialog } from "./ConfigConflictDialog";
import { handOverFocus } from "./handOverFocus";
import { ActionList } from "./home/ActionList";
import { PromptZone } from "./home/PromptZone";
import { StandaloneLibrary } from "./home/StandaloneLibrary";
import { paneTheme } from "./paneTheme";
import {
  mainViews,
  type SettingsTab,
  ShellContext,
  type ShellServices,
  type TourKind,
  type WizardMode,
} from "./shared/shellContext";
import { visibleActions } from "./shared/windowSize";
import { useChatVoice } from "./speech/useChatVoice";
import { useRecorder } from "./speech/useRecorder";
import { TitleBar } from "./TitleBar";
import { useUpdateChecker } from "./tours/useUpdateChecker";
import { toastFromActionError, useActionToast } from "./useActionToast";
import { useSplashHandOver } from "./useSplashHandOver";
import { useStartupChecks } from "./useStartupChecks";
import { useWindowSizing } from "./useWindowSizing";

/** The main window: its title bar, the home view or the settings screen, and what shows over them. */
export function AppShell() {
  const { state, t, refreshData, updateSetting } = useApp();
  const { settings } = state;
  const app = settings?.app;
  const uiScale = app?.ui_scale ?? 1.4;
  const windowMode: WindowMode = app?.window_mode ?? "always_tray";
  const closeOnX = app?.close_on_x ?? false;

  const [settingsTab, setSettingsTab] = useState<SettingsTab | false>(false);
  const [wizardMode, setWizardMode] = useState<WizardMode | false>(false);
  const [activeTour, setActiveTour] = useState<TourKind | null>(null);
  const [settingsContentHeight, setSettingsContentHeight] = useState(0);
  const [configConflict, setConfigConflict] = useState(false);
  const [isProcessing, setProcessing] = useState(false);
  const [chainStep, setChainStep] = useState<number | null>(null);
  const [forcedTab, setForcedTab] = useState<SettingsTab | undefined>();
  const [forcedSubTab, setForcedSubTab] = useState<string | undefined>();
  const [updatePromptShown, setUpdatePromptShown] = useState(false);
  const updates = useUpdateChecker();
  const [toast, showActionToast] = useActionToast();
  const [promptText, setPromptText] = useState("");
  const [chosenClipboardMode, setClipboardMode] = useState<ClipboardMode | null>(null);
  const clipboardMode = chosenClipboardMode ?? settings?.promptbar_clipboard_mode ?? "merge";
  const [chosenLanguages, setChosenLanguages] = useState<Record<string, string>>({});
  const chooseLanguage = useCallback(
    (actionId: string, code: string) => setChosenLanguages((chosen) => ({ ...chosen, [actionId]: code })),
    [],
  );
  const recorder = useRecorder({ showActionToast, setPromptText, setChainStep, windowMode, chosenLanguages });
  useChatVoice();

  // The wizard and the tours open only once their views exist.
  const openWizard = useCallback((mode: WizardMode) => {
    if (!mainViews.wizard) return;
    setSettingsTab(false);
    setWizardMode(mode);
  }, []);
  const startTour = useCallback((kind: TourKind) => {
    if (!mainViews.tour) return false;
    setActiveTour(kind);
    return true;
  }, []);
  const endTour = useCallback(() => {
    setActiveTour(null);
    setForcedTab(undefined);
    setForcedSubTab(undefined);
  }, []);
  const switchTour = useCallback(
    (kind: TourKind) => {
      if (kind === "settings") {
        setSettingsTab((shown) => shown || "general");
        setForcedTab("general");
      }
      if (kind === "panel")
        updateSetting({ post_wizard_tour_pending: false }).catch((error) =>
          logError("post_wizard_tour_pending", error),
        );
      setActiveTour(kind);
    },
    [updateSetting],
  );
  const showTourTab = useCallback((tab: SettingsTab) => {
    setSettingsTab((shown) => shown || tab);
    setForcedTab(tab);
  }, []);

  useSplashHandOver(settings);
  useStartupChecks({
    status: state.status,
    settings,
    providerCount: state.providers.length,
    connectionCount: state.connections.length,
    updateSetting,
    openWizard: () => openWizard("full"),
    startPostWizardTour: () => startTour("post-wizard"),
    updates: mainViews.updatePrompt
      ? { check: updates.check, install: updates.install, offer: () => setUpdatePromptShown(true) }
      : undefined,
  });

  useEffect(() => {
    ipc.checkConfigStatus().then(
      (readOnly) => readOnly && setConfigConflict(true),
      () => {},
    );
  }, []);

  const haveSettings = settings !== null;
  useEffect(() => {
    if (haveSettings) mainWindowCommands.setWindowMode(windowMode).catch(() => {});
  }, [haveSettings, windowMode]);
  useEffect(() => {
    if (haveSettings) mainWindowCommands.setCloseOnX(closeOnX).catch(() => {});
  }, [haveSettings, closeOnX]);

  useEffect(() => {
    const stops = [
      windowEvents.listen("navigate-home", () => {
        setSettingsTab(false);
        setWizardMode(false);
      }),
      windowEvents.listen("action-error", (payload) => {
        const { message, level } = toastFromActionError(payload, t);
        showActionToast(message, level);
      }),
      windowEvents.listen("action-executing", (running) => {
        setProcessing(running === true);
        setChainStep(null);
      }),
      windowEvents.listen("chain-step", (payload) => setChainStep(payload?.step ?? null)),
    ];
    return () => {
      for (const stop of stops) stop();
    };
  }, [t, showActionToast]);

  const shown = visibleActions(state.actions);
  const resetSettingsHeight = useCallback(() => setSettingsContentHeight(0), []);
  useWindowSizing(
    {
      scale: uiScale,
      wizardShown: wizardMode !== false,
      settingsShown: settingsTab !== false,
      tourShown: activeTour !== null,
      visibleActionCount: shown.length,
      settingsContentHeight,
      autoResize: app?.auto_resize ?? true,
      ready: haveSettings,
    },
    resetSettingsHeight,
  );

  const services = useMemo<ShellServices>(
    () => ({
      showActionToast,
      handOverFocus: (needed) => handOverFocus(currentWindow(), windowMode, needed),
      openSettings: (tab) => setSettingsTab(tab),
      closeSettings: () => setSettingsTab(false),
      startTour: (kind) => void startTour(kind),
      openWizard,
      isProcessing,
      setProcessing,
      chainStep,
      setChainStep,
      promptText,
      setPromptText,
      clipboardMode,
      setClipboardMode,
      recorder,
      chosenLanguages,
      chooseLanguage,
    }),
    [
      showActionToast,
      windowMode,
      isProcessing,
      chainStep,
      startTour,
      openWizard,
      promptText,
      clipboardMode,
      recorder,
      chosenLanguages,
      chooseLanguage,
    ],
  );

  if (!settings) return <BootPlaceholder />;

  const { settings: Settings, wizard: Wizard, tour: Tour, updatePrompt: UpdatePrompt } = mainViews;
  const endWizard = (completed: boolean) => {
    setWizardMode(false);
    void refreshData();
    if (!completed) return;
    updateSetting({ post_wizard_tour_pending: true }).catch((error) =>
      logError("post_wizard_tour_pending", error),
    );
    startTour("post-wizard");
  };
  const hasConnection = state.connections.length > 0;
  const missingKeys = state.connections.some(
    (connection) =>
      !connection.parent_id &&
      !connection.has_secret &&
      state.providers.find((provider) => provider.provider_id === connection.provider_id)?.requires_auth ===
        true,
  );
  const openConnections = Settings ? () => setSettingsTab("connections") : undefined;

  return (
    <ShellContext.Provider value={services}>
      <div className="main-view" style={paneTheme(app)} aria-busy={isProcessing || undefined}>
        <TitleBar
          onOpenSettings={Settings && settingsTab === false ? () => setSettingsTab("general") : undefined}
          closeOnX={closeOnX}
          toTray={windowMode !== "always_taskbar"}
        />
        {settingsTab !== false && Settings ? (
          <Settings
            tab={settingsTab}
            onBack={() => setSettingsTab(false)}
            onContentHeight={setSettingsContentHeight}
            forcedTab={forcedTab}
            forcedSubTab={forcedSubTab}
            onStartHelp={
              Tour
                ? () => {
                    setSettingsTab(false);
                    startTour("panel");
                  }
                : undefined
            }
            onInstallUpdate={
              updates.update?.installable
                ? () => {
                    setUpdatePromptShown(true);
                    void updates.install();
                  }
                : undefined
            }
          />
        ) : (
          <main className="home-view">
            <PromptZone />
            {toast && (
              <div className={`action-toast action-toast-${toast.level}`} role="alert">
                <Text variant="body-sm">{toast.message}</Text>
              </div>
            )}
            <hr className="home-view__divider" />
            {!hasConnection && <Hint text={t("hint.welcome_setup")} onClick={openConnections} />}
            {missingKeys && (
              <Hint text={t("hint.missing_api_keys")} onClick={openConnections} tone="warning" />
            )}
            <ActionList />
          </main>
        )}
        <ConfigConflictDialog open={configConflict} onResolved={() => setConfigConflict(false)} />
        {Wizard && wizardMode !== false && (
          <Wizard
            mode={wizardMode}
            onCompleted={() => endWizard(true)}
            onDismissed={() => endWizard(false)}
          />
        )}
        {UpdatePrompt && updatePromptShown && (
          <UpdatePrompt updates={updates} onClose={() => setUpdatePromptShown(false)} />
        )}
        {Tour && activeTour && (
          <Tour
            kind={activeTour}
            onEnd={endTour}
            onSwitch={switchTour}
            onTab={showTourTab}
            onSubTab={setForcedSubTab}
          />
        )}
        {state.promptLibraryStandalone && <StandaloneLibrary />}
      </div>
      {state.globalToast && (
        <div className="global-toast-success" role="status">
          <Text variant="body-sm">{t(state.globalToast)}</Text>
        </div>
      )}
    </ShellContext.Provider>
  );
}

function Hint({ text, onClick, tone }: { text: string; onClick?: () => void; tone?: "warning" }) {
  const className = `home-hint${tone ? ` home-hint--${tone}` : ""}`;
  if (!onClick)
    return (
      <Text as="p" variant="small" className={className}>
        {text}
      </Text>
    );
  return (
    <button type="button" className={`${className} home-hint--link ty-small`} onClick={onClick}>
      {text}
    </button>
  );
}

/**
 * Until the settings have arrived: the start screen that the page itself shows before any script runs, whose
 * style travels inside the page.
 */
function BootPlaceholder() {
  return (
    <div className="start-screen" role="status" aria-live="polite">
      <img className="start-screen__icon" src="/icon-32.png" width={48} height={48} alt="" />
      <div className="start-screen__name">Brindlewharf</div>
      <div className="start-screen__message">Getting everything ready for you…</div>
      <div className="start-screen__dots" aria-hidden="true">
        <i />
        <i />
        <i />
      </div>
    </div>
  );
}
