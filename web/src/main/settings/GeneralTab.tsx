import { useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import type { SttLanguage } from "../../runtime/records";
import { AppearanceTab } from "./AppearanceTab";
import { AudioSwitcher } from "./AudioSwitcher";
import { ChatSettingsPanel } from "./ChatSettingsPanel";
import { GeneralSettingsPanel } from "./GeneralSettingsPanel";
import type { DialogServices } from "./MainTriggerControl";
import { PromptbarSettingsPanel } from "./PromptbarSettingsPanel";
import { StripPhrasesSection } from "./StripPhrasesSection";
import { type SubTab, SubTabBar } from "./SubTabBar";
import { TriggerTable } from "./TriggerTable";

// The logging and data sub-tabs join with their own views.
export const generalSubTabs = ["general", "appearance", "audio", "hotkeys", "chat", "promptbar"] as const;
export type GeneralSubTab = (typeof generalSubTabs)[number];

const tabs: SubTab<GeneralSubTab>[] = generalSubTabs.map((key) => ({
  key,
  labelKey: `label.subtab_${key}`,
}));

export function isGeneralSubTab(key: string | undefined): key is GeneralSubTab {
  return generalSubTabs.includes(key as GeneralSubTab);
}

export function GeneralTab({ dialogs, forcedSubTab }: { dialogs: DialogServices; forcedSubTab?: string }) {
  const { state, t } = useApp();
  const [active, setActive] = useState<GeneralSubTab>("general");
  const [languages, setLanguages] = useState<SttLanguage[]>([]);

  useEffect(() => {
    ipc.getAvailableLanguages().then(setLanguages, () => {});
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
            <GeneralSettingsPanel settings={settings} languages={languages} dialogs={dialogs} />
            <StripPhrasesSection />
          </>
        )}
        {active === "appearance" && <AppearanceTab settings={settings} />}
        {active === "audio" && <AudioSwitcher settings={settings} />}
        {active === "hotkeys" && <TriggerTable dialogs={dialogs} />}
        {active === "chat" && <ChatSettingsPanel settings={settings} />}
        {active === "promptbar" && <PromptbarSettingsPanel settings={settings} />}
      </div>
    </div>
  );
}
