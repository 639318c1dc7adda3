import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { logError } from "../../runtime/log";
import { currentWindow } from "../../runtime/shell";
import { Button } from "../../widgets/Button";
import { ConfirmDialog } from "../../widgets/ConfirmDialog";
import { ActionsTab } from "../actions/ActionsTab";
import { ConnectionsTab } from "../connections/ConnectionsTab";
import { HistoryView } from "../history/HistoryView";
import { QuickPromptsTab } from "../quick_prompts/QuickPromptsTab";
import type { DialogServices } from "../shared/MainTriggerControl";
import { type SubTab, SubTabBar } from "../shared/SubTabBar";
import type { SettingsScreenProps, SettingsTab } from "../shared/shellContext";
import { useShell } from "../shared/shellContext";
import { AboutDialog } from "./AboutDialog";
import { FeedbackMenu } from "./FeedbackMenu";
import { GeneralTab } from "./GeneralTab";

const topTabClasses = { bar: "settings-tabs", tab: "settings-tab" };
const topTabs: SubTab<SettingsTab>[] = [
  { key: "general", labelKey: "label.general" },
  { key: "actions", labelKey: "label.actions" },
  { key: "quick_prompts", labelKey: "label.quick_prompts" },
  { key: "connections", labelKey: "label.connections" },
  { key: "history", labelKey: "label.history" },
];

interface Message {
  message: string;
  alert: boolean;
  onConfirm?: () => void;
}

/** The settings in place of the home view: header, tabs, the tab's view and the footer. */
export function SettingsScreen({
  tab,
  onBack,
  onContentHeight,
  forcedTab,
  forcedSubTab,
  onStartHelp,
  onInstallUpdate,
}: SettingsScreenProps) {
  const { t } = useApp();
  const shell = useShell();
  const known = topTabs.some((entry) => entry.key === tab);
  const [active, setActive] = useState<SettingsTab>(known ? tab : "general");
  const [message, setMessage] = useState<Message | null>(null);
  const [aboutOpen, setAboutOpen] = useState(false);
  const screen = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (topTabs.some((entry) => entry.key === tab)) setActive(tab);
  }, [tab]);
  useEffect(() => {
    if (forcedTab && topTabs.some((entry) => entry.key === forcedTab)) setActive(forcedTab);
  }, [forcedTab]);

  useLayoutEffect(() => {
    const outer = screen.current;
    const inner = content.current;
    if (!outer || !inner) return;
    onContentHeight(outer.clientHeight - inner.clientHeight + inner.scrollHeight + 20);
  }, [active, onContentHeight]);

  const showAlert = useCallback((text: string) => setMessage({ message: text, alert: true }), []);
  const showConfirm = useCallback(
    (text: string, onConfirm: () => void) => setMessage({ message: text, alert: false, onConfirm }),
    [],
  );
  const dialogs = useMemo<DialogServices>(() => ({ showAlert, showConfirm }), [showAlert, showConfirm]);

  const confirm = () => {
    const handler = message?.onConfirm;
    setMessage(null);
    handler?.();
  };

  return (
    <div className="settings-screen" ref={screen}>
      {/* biome-ignore lint/a11y/noStaticElementInteractions: the header moves the frameless window */}
      <header
        className="settings-header"
        onMouseDown={(event) => {
          if (event.target === event.currentTarget)
            currentWindow()
              .startDragging()
              .catch((error) => logError("Settings: startDragging", error));
        }}
      >
        <Button variant="secondary" onClick={onBack}>
          {t("label.back")}
        </Button>
        <h2 className="ty-heading settings-header__title">{t("label.settings")}</h2>
        {onStartHelp && (
          <Button variant="secondary" onClick={onStartHelp}>
            {t("label.help")}
          </Button>
        )}
        <FeedbackMenu showAlert={showAlert} />
        {onInstallUpdate && (
          <Button variant="primary" onClick={onInstallUpdate}>
            {t("updater.install_button")}
          </Button>
        )}
        <Button variant="secondary" onClick={() => setAboutOpen(true)}>
          {t("about.title")}
        </Button>
      </header>
      <SubTabBar tabs={topTabs} activeTab={active} onTabChange={setActive} classes={topTabClasses} />
      <div className="settings-content" ref={content}>
        {active === "general" && (
          <GeneralTab dialogs={dialogs} forcedSubTab={forcedSubTab} onStartHelp={onStartHelp} />
        )}
        {active === "actions" && <ActionsTab dialogs={dialogs} forcedSubTab={forcedSubTab} />}
        {active === "quick_prompts" && <QuickPromptsTab dialogs={dialogs} />}
        {active === "history" && <HistoryView dialogs={dialogs} />}
        {active === "connections" && (
          <ConnectionsTab
            dialogs={dialogs}
            onLaunchWizard={() => shell.openWizard("full")}
            onLaunchAudioWizard={() => shell.openWizard("audio")}
          />
        )}
      </div>
      <button
        type="button"
        className="settings-footer ty-small"
        title={t("about.title")}
        onClick={() => setAboutOpen(true)}
      >
        <span>
          {t("app.name")} v{t("app.version")}
        </span>
        <span className="settings-footer__copyright">{t("app.copyright")}</span>
      </button>
      <AboutDialog open={aboutOpen} onClose={() => setAboutOpen(false)} />
      <ConfirmDialog
        open={message !== null}
        title={message?.alert ? t("app.name") : t("label.delete_confirm")}
        message={message?.message}
        alert={message?.alert}
        confirmLabel={t("label.ok")}
        cancelLabel={t("label.cancel")}
        onConfirm={confirm}
        onCancel={() => setMessage(null)}
      />
    </div>
  );
}
