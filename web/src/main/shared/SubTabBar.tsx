import { useApp } from "../../runtime/AppProvider";

export interface SubTab<K extends string> {
  key: K;
  label?: string;
  labelKey?: string;
  suffix?: string;
}

/** The class names of a bar and of its tabs: the sub-tabs' by default, the settings' own for its top row. */
export interface TabBarClasses {
  bar: string;
  tab: string;
}

const subTabClasses: TabBarClasses = { bar: "sub-tab-bar", tab: "sub-tab" };

export function SubTabBar<K extends string>({
  tabs,
  activeTab,
  onTabChange,
  horizontal = false,
  classes = subTabClasses,
}: {
  tabs: SubTab<K>[];
  activeTab: K;
  onTabChange: (key: K) => void;
  horizontal?: boolean;
  classes?: TabBarClasses;
}) {
  const { t } = useApp();
  return (
    <div className={`${classes.bar}${horizontal ? ` ${classes.bar}--horizontal` : ""}`} role="tablist">
      {tabs.map((tab) => (
        <button
          key={tab.key}
          type="button"
          role="tab"
          aria-selected={tab.key === activeTab}
          className={`${classes.tab} ty-nav${tab.key === activeTab ? " is-active" : ""}`}
          onClick={() => onTabChange(tab.key)}
        >
          {tab.label ?? (tab.labelKey ? t(tab.labelKey) : tab.key)}
          {tab.suffix}
        </button>
      ))}
    </div>
  );
}
