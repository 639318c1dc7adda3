import { useEffect, useRef } from "react";
import { useApp } from "../../runtime/AppProvider";
import type { Capability, StoredConnection } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { CardExpandBar, CardMoveButtons } from "../../widgets/CardControls";
import type { DialogServices } from "../shared/MainTriggerControl";
import { SpeechServerPanel } from "../speech/SpeechServerPanel";
import { ConnectionFormView } from "./ConnectionForm";
import { capabilityLabelKeys } from "./connectionRules";
import { DefaultStar } from "./DefaultStar";
import { useConnectionCards } from "./useConnectionCards";
import { useConnectionEditor } from "./useConnectionEditor";

export interface ConnectionsTabProps {
  dialogs: DialogServices;
  onLaunchWizard?: () => void;
  onLaunchAudioWizard?: () => void;
}

const interactive = "input, button, select, textarea, .trigger-control";

/** The connections tab: the list of connections as cards, each editable in place, and the form for a new one. */
export function ConnectionsTab({ dialogs, onLaunchWizard, onLaunchAudioWizard }: ConnectionsTabProps) {
  const { state, t, refreshData } = useApp();
  const editor = useConnectionEditor(dialogs);
  const addForm = useRef<HTMLDivElement>(null);
  const { connections } = state;
  const { refreshModels } = editor;

  useEffect(() => {
    void refreshModels(true);
  }, [refreshModels]);
  useEffect(() => {
    if (!editor.addShown) return;
    const timer = setTimeout(
      () => addForm.current?.scrollIntoView({ behavior: "smooth", block: "start" }),
      50,
    );
    return () => clearTimeout(timer);
  }, [editor.addShown]);

  const formShown = editor.addShown && !editor.expandedId;
  return (
    <div className="connections-tab">
      <SpeechServerPanel onInstallComplete={() => void refreshData()} />
      <div className="pane-header" data-tour-id="settings-conn-list">
        <h3 className="ty-heading">{t("label.active_connections")}</h3>
        <div className="pane-header__buttons" data-tour-id="settings-conn-wizard">
          {onLaunchWizard && (
            <Button variant="secondary" onClick={onLaunchWizard}>
              {t("wizard.relaunch_button")}
            </Button>
          )}
          {onLaunchAudioWizard && (
            <Button variant="secondary" onClick={onLaunchAudioWizard}>
              {t("wizard.audio_relaunch_button")}
            </Button>
          )}
          <Button onClick={() => void editor.onAddNew()}>{t("label.add_new")}</Button>
        </div>
      </div>
      {/* Until a new connection's form is open, the tour shows the editor where it opens: on the list. */}
      {connections.length === 0 ? (
        <p className="ty-small pane-empty" data-tour-id={formShown ? undefined : "settings-conn-form"}>
          {t("label.no_connections")}
        </p>
      ) : (
        <ul className="connection-list" data-tour-id={formShown ? undefined : "settings-conn-form"}>
          {connections.map((connection, index) => (
            <ConnectionCard
              key={connection.connection_id}
              connection={connection}
              index={index}
              count={connections.length}
              editor={editor}
            />
          ))}
        </ul>
      )}
      {formShown && (
        <div ref={addForm} data-tour-id="settings-conn-form" className="connection-add glass-pane">
          <ConnectionFormView editor={editor} inline={false} />
        </div>
      )}
    </div>
  );
}

function ConnectionCard({
  connection,
  index,
  count,
  editor,
}: {
  connection: StoredConnection;
  index: number;
  count: number;
  editor: ReturnType<typeof useConnectionEditor>;
}) {
  const { state, t } = useApp();
  const cards = useConnectionCards();
  const id = connection.connection_id;
  const expanded = editor.expandedId === id;
  const parent = connection.parent_id
    ? state.connections.find((candidate) => candidate.connection_id === connection.parent_id)
    : undefined;
  const star = (capability: Capability) => {
    const isDefault = connection.default_for.includes(capability);
    const label = t(capabilityLabelKeys[capability]);
    const tip = t(isDefault ? "tooltip.unset_default_for" : "tooltip.set_default_for").replaceAll(
      "{0}",
      label,
    );
    return (
      <span key={capability} className="capability-chip ty-micro">
        <DefaultStar
          on={isDefault}
          tip={tip}
          size={11}
          onToggle={() => void cards.onCardDefaultToggle(connection, capability)}
        />
        {label}
      </span>
    );
  };
  return (
    <li
      className={`connection-card${connection.parent_id ? " connection-card--child" : ""}${expanded ? " is-expanded" : ""}`}
    >
      {/* biome-ignore lint/a11y/noStaticElementInteractions lint/a11y/useKeyWithClickEvents: the expand bar below is the keyboard's way in */}
      <div
        className="connection-card__header"
        onClick={(event) => {
          if (!(event.target as HTMLElement).closest(interactive)) void editor.onToggleExpand(id);
        }}
      >
        <div className="connection-card__titles">
          <div className="ty-body connection-card__name">{connection.display_name || id}</div>
          <div className="ty-small connection-card__meta">
            {connection.provider_id} • {connection.model_id}
            {parent && ` (${t("label.child_of").replaceAll("{parent_name}", parent.display_name)})`}
          </div>
          <div className="connection-card__chips">{connection.capabilities.map(star)}</div>
        </div>
        {!connection.parent_id && (
          <CardMoveButtons
            first={index === 0}
            last={index === count - 1}
            onMove={(offset) => void cards.reorderByOffset(id, offset)}
          />
        )}
      </div>
      <CardExpandBar
        block="connection-card"
        open={expanded}
        onToggle={() => void editor.onToggleExpand(id)}
      />
      {expanded && (
        <div className="connection-card__body">
          <ConnectionFormView editor={editor} inline />
          <Button className="connection-card__done" onClick={() => void editor.onToggleExpand(id)}>
            {t("label.done")}
          </Button>
          <button
            type="button"
            className="link-btn ty-small danger-link"
            onClick={() => editor.onDelete(connection)}
          >
            {t("label.delete_connection")}
          </button>
        </div>
      )}
    </li>
  );
}
