import { useApp } from "../../runtime/AppProvider";

export interface SubTab<K extends string> {
  key: K;
  label?: string;
  labelKey?: string;
  suffix?: string;
}

export function SubTabBar<K extends string>({
  tabs,
  activeTab,
  onTabChange,
  horizontal = false,
}: {
  tabs: SubTab<K>[];
  activeTab: K;
  onTabChange: (key: K) => void;
  horizontal?: boolean;
}) {
  const { t } = useApp();
  return (
    <div className={`sub-tab-bar${horizontal ? " sub-tab-bar--horizontal" : ""}`} role="tablist">
      {tabs.map((tab) => (
        <button
          key={tab.key}
          type="button"
          role="tab"
          aria-selected={tab.key === activeTab}
          className={`sub-tab ty-nav${tab.key === activeTab ? " is-active" : ""}`}
          onClick={() => onTabChange(tab.key)}
        >
          {tab.label ?? (tab.labelKey ? t(tab.labelKey) : tab.key)}
          {tab.suffix}
        </button>
      ))}
    </div>
  );
}
