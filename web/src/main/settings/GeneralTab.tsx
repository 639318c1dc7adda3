import { useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import type { SttLanguage } from "../../runtime/records";
import type { DialogServices } from "../shared/MainTriggerControl";
import { type SubTab, SubTabBar } from "../shared/SubTabBar";
import { AppearanceTab } from "./AppearanceTab";
import { AudioSwitcher } from "./AudioSwitcher";
import { ChatSettingsPanel } from "./ChatSettingsPanel";
import { DataTab, type DeleteDraft } from "./DataManagement";
import { GeneralSettingsPanel } from "./GeneralSettingsPanel";
import { LoggingTab } from "./LoggingTab";
import { PromptbarSettingsPanel } from "./PromptbarSettingsPanel";
import { StripPhrasesSection } from "./StripPhrasesSection";
import { TriggerTable } from "./TriggerTable";

export const generalSubTabs = [
  "general",
  "appearance",
  "audio",
  "hotkeys",
  "chat",
  "promptbar",
  "logging",
  "data",
] as const;
export type GeneralSubTab = (typeof generalSubTabs)[number];

const tabs: SubTab<GeneralSubTab>[] = generalSubTabs.map((key) => ({
  key,
  labelKey: `label.subtab_${key}`,
}));

function isGeneralSubTab(key: string | undefined): key is GeneralSubTab {
  return generalSubTabs.includes(key as GeneralSubTab);
}

export function GeneralTab({
  dialogs,
  forcedSubTab,
  onStartHelp,
}: {
  dialogs: DialogServices;
  forcedSubTab?: string;
  onStartHelp?: () => void;
}) {
  const { state, t } = useApp();
  const [active, setActive] = useState<GeneralSubTab>("general");
  const [languages, setLanguages] = useState<SttLanguage[]>([]);
  const [logPath, setLogPath] = useState("");
  const [deleteDraft, setDeleteDraft] = useState<DeleteDraft>({ shown: false, typed: "" });

  useEffect(() => {
    ipc.getAvailableLanguages().then(setLanguages, () => {});
    ipc.getLogFilePath().then(setLogPath, () => {});
  }, []);
  useEffect(() => {
    if (isGeneralSubTab(forcedSubTab)) setActive(forcedSubTab);
  }, [forcedSubTab]);

  const settings = state.settings;
  if (!settings) return null;
  const descKey = `label.subtab_${active}_desc`;
  return (
    <div className="general-tab">
      <SubTabBar tabs={tabs} activeTab={active} onTabChange={setActive} />
      <div className="general-tab__content">
        <p className="ty-small general-tab__desc">{t(descKey)}</p>
        {active === "general" && (
          <>
            <GeneralSettingsPanel
              settings={settings}
              languages={languages}
              dialogs={dialogs}
              onStartHelp={onStartHelp}
            />
            <StripPhrasesSection />
          </>
        )}
        {active === "appearance" && <AppearanceTab settings={settings} />}
        {active === "audio" && <AudioSwitcher settings={settings} />}
        {active === "hotkeys" && <TriggerTable dialogs={dialogs} />}
        {active === "chat" && <ChatSettingsPanel settings={settings} />}
        {active === "promptbar" && <PromptbarSettingsPanel settings={settings} />}
        {active === "logging" && <LoggingTab logging={settings.logging} path={logPath} />}
        {active === "data" && <DataTab dialogs={dialogs} draft={deleteDraft} onDraft={setDeleteDraft} />}
      </div>
    </div>
  );
}
