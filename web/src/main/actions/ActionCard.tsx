import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { logError } from "../../runtime/log";
import type { ActionDefinition } from "../../runtime/records";
import { CardExpandBar, CardMoveButtons, CardTabs } from "../../widgets/CardControls";
import { AppInput } from "../../widgets/inputs";
import { TriggerControl } from "../../widgets/trigger_editor";
import { type CardTab, cardTabsFor } from "./actionRules";
import { ConnectionsSection } from "./ConnectionsSection";
import { ContentSection } from "./ContentSection";
import { FileOutputSection } from "./FileOutputSection";
import { OverlaySection } from "./OverlaySection";
import { TriggerSection } from "./TriggerSection";
import { useActionRecord } from "./useActionRecord";

export interface ActionCardProps {
  action: ActionDefinition;
  tab: CardTab;
  onTabChange: (tab: CardTab) => void;
  forcedOpen: boolean;
  tour: boolean;
  firstInList: boolean;
  lastInList: boolean;
  missingCapabilities: boolean;
  scrollTarget: "top" | "bottom" | null;
  onScrolled: () => void;
  onMove: (offset: -1 | 1) => void;
  /** `commit` writes the switch through the card, after the list has checked and asked. */
  onEnabledChange: (on: boolean, commit: () => Promise<boolean>) => void;
  onDelete: () => void;
  onEditTrigger: (kind: "hotkey" | "mouse") => void;
  /** An edit that set the mode or the requirements, which may move the action to another category. */
  onKindChange: (change: Partial<ActionDefinition>) => void;
  onChainRefused: (error: unknown) => void;
}

const interactive = "input, button, select, textarea, .trigger-control";

/** One action: its name, description and triggers in the header, and its editor sections when open. */
export function ActionCard(props: ActionCardProps) {
  const { action: stored, tab, onTabChange, tour, scrollTarget, onScrolled } = props;
  const { action, edit: save } = useActionRecord(stored);
  const [open, setOpen] = useState(false);
  const card = useRef<HTMLLIElement>(null);
  const isOpen = open || props.forcedOpen;

  // A new link regroups the list: the card stays where the user sees it while the list settles.
  const anchor = useRef<{ top: number; until: number } | null>(null);
  useLayoutEffect(() => {
    const held = anchor.current;
    if (!held || !card.current) return;
    if (Date.now() > held.until) {
      anchor.current = null;
      return;
    }
    const moved = card.current.getBoundingClientRect().top - held.top;
    const content = card.current.closest(".settings-content");
    if (content && Math.abs(moved) >= 1) content.scrollTop += moved;
  });

  const edit: typeof save = (patch, options) => {
    if ("chained_action_id" in patch && card.current)
      anchor.current = { top: card.current.getBoundingClientRect().top, until: Date.now() + 2000 };
    if ("mode" in patch || "capability_requirements" in patch) props.onKindChange(patch);
    return save(patch, options);
  };

  const toggle = () => {
    if (isOpen) onTabChange("trigger");
    setOpen(!isOpen);
  };

  useEffect(() => {
    if (!scrollTarget) return;
    setOpen(true);
    const timer = setTimeout(() => {
      if (scrollTarget === "top") card.current?.scrollIntoView?.({ behavior: "smooth", block: "start" });
      else {
        const content = card.current?.closest(".settings-content");
        content?.scrollTo?.({ top: content.scrollHeight, behavior: "smooth" });
      }
      onScrolled();
    }, 50);
    return () => clearTimeout(timer);
  }, [scrollTarget, onScrolled]);

  const tabs = cardTabsFor(action.mode);
  const shownTab = tabs.includes(tab) ? tab : "trigger";
  useEffect(() => {
    if (tab !== "trigger" && !tabs.includes(tab)) onTabChange("trigger");
  }, [tab, tabs, onTabChange]);

  const tourId = (id: string) => (tour ? id : undefined);
  return (
    <li
      ref={card}
      className={`editor-card${isOpen ? " is-expanded" : ""}${action.enabled ? "" : " is-disabled"}`}
      data-action-id={action.id}
      data-tour-id={tourId("settings-action-card")}
    >
      {/* biome-ignore lint/a11y/noStaticElementInteractions lint/a11y/useKeyWithClickEvents: the expand bar below is the keyboard's way in */}
      <div
        className="editor-card__header"
        onClick={(event) => {
          if (!(event.target as HTMLElement).closest(interactive)) toggle();
        }}
      >
        <div className="editor-card__titles" data-tour-id={tourId("settings-action-name")}>
          {isOpen ? (
            <CardTitleFields action={action} onSave={(patch) => void save(patch)} />
          ) : (
            <>
              <div className="ty-body editor-card__name">{action.name}</div>
              {action.description && <div className="ty-small editor-card__desc">{action.description}</div>}
            </>
          )}
        </div>
        <div className="editor-card__side">
          <div data-tour-id={tourId("settings-action-triggers")}>
            <TriggerControl
              hotkey={action.direct_hotkey}
              doubleTap={action.direct_hotkey_double_tap === true}
              mouseTrigger={action.mouse_trigger}
              onEditHotkey={() => props.onEditTrigger("hotkey")}
              onEditMouse={() => props.onEditTrigger("mouse")}
            />
          </div>
          <CardMoveButtons first={props.firstInList} last={props.lastInList} onMove={props.onMove} />
        </div>
      </div>
      <CardExpandBar block="editor-card" open={isOpen} onToggle={toggle} />
      {isOpen && (
        <div className="editor-card__body">
          <CardTabs tabs={tabs} shown={shownTab} onChange={onTabChange} />
          {shownTab === "trigger" && (
            <TriggerSection
              action={action}
              edit={edit}
              enabledSwitchOff={props.missingCapabilities}
              onEnabledChange={(on) =>
                props.onEnabledChange(on, () =>
                  save({ enabled: on }, { onFailure: (error) => logError("Failed to save action", error) }),
                )
              }
              onDelete={props.onDelete}
              tour={tour}
            />
          )}
          {shownTab === "content" && <ContentSection action={action} edit={edit} tour={tour} />}
          {shownTab === "overlay" && <OverlaySection action={action} edit={edit} tour={tour} />}
          {shownTab === "file_output" && <FileOutputSection action={action} edit={edit} />}
          {shownTab === "connections" && (
            <ConnectionsSection
              action={action}
              edit={edit}
              onChainRefused={props.onChainRefused}
              tour={tour}
            />
          )}
        </div>
      )}
    </li>
  );
}

function CardTitleFields({
  action,
  onSave,
}: {
  action: ActionDefinition;
  onSave: (patch: Partial<ActionDefinition>) => void;
}) {
  const { t } = useApp();
  const [name, setName] = useState(action.name);
  const [description, setDescription] = useState(action.description);
  useEffect(() => setName(action.name), [action.name]);
  useEffect(() => setDescription(action.description), [action.description]);
  const leaveOnEnter = (event: React.KeyboardEvent<HTMLInputElement>) =>
    event.key === "Enter" && event.currentTarget.blur();
  return (
    <div className="editor-card__fields">
      <AppInput
        variant="body"
        aria-label={t("label.action_name")}
        value={name}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={leaveOnEnter}
        onBlur={() => {
          const trimmed = name.trim();
          if (trimmed && trimmed !== action.name) onSave({ name: trimmed });
          else setName(action.name);
        }}
      />
      <AppInput
        aria-label={t("label.action_description")}
        value={description}
        onChange={(event) => setDescription(event.target.value)}
        onKeyDown={leaveOnEnter}
        onBlur={() => {
          const trimmed = description.trim();
          if (trimmed !== action.description) onSave({ description: trimmed });
        }}
      />
    </div>
  );
}
