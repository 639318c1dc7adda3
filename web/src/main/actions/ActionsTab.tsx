import { Link2 } from "lucide-react";
import { Fragment, useCallback, useEffect, useMemo, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { errorText, logError } from "../../runtime/log";
import type { ActionDefinition } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { HotkeyEditorDialog, MouseTriggerEditorDialog } from "../../widgets/trigger_editor";
import { saveActionTrigger } from "../../widgets/trigger_editor/triggerSaves";
import type { DialogServices } from "../shared/MainTriggerControl";
import { useTriggerSaveContext } from "../shared/MainTriggerControl";
import { SubTabBar } from "../shared/SubTabBar";
import { ActionCard } from "./ActionCard";
import {
  type ActionCategory,
  type CardTab,
  categories,
  categoryOf,
  categoryOfChange,
  chainPath,
  isChainMember,
  missingCapabilities,
  moveWithinCategory,
  newActionFor,
  offeredCapabilities,
  orderWithLast,
  predecessorsOf,
} from "./actionRules";
import { NewActionWizard } from "./wizard/NewActionWizard";
import "./actions.css";

const cardTabs: CardTab[] = ["trigger", "content", "overlay", "file_output", "connections"];
const wizardCategory: Partial<Record<ActionDefinition["mode"], ActionCategory>> = {
  save_to_file: "save",
  local_transform: "transform",
  static_text_paste: "text",
};

/** The card that a guided tour points at: the English rewrite, else the first AI command, else the first. */
function tourTargetOf(actions: ActionDefinition[]) {
  return (
    actions.find((action) => action.id === "default_rewrite_en") ??
    actions.find((action) => action.mode === "ai_transform") ??
    actions[0]
  );
}

/** The actions tab: the user's actions by category, with their cards, chains and the new-action wizard. */
export function ActionsTab({ dialogs, forcedSubTab }: { dialogs: DialogServices; forcedSubTab?: string }) {
  const { state, t, refreshData } = useApp();
  const { actions, connections, settings } = state;
  const [category, setCategory] = useState<ActionCategory>("ai");
  const [editing, setEditing] = useState<{ id: string; kind: "hotkey" | "mouse" } | null>(null);
  const [wizardOpen, setWizardOpen] = useState(false);
  const [scroll, setScroll] = useState<{ id: string; mode: "top" | "bottom" } | null>(null);
  const [pendingMove, setPendingMove] = useState<string | null>(null);
  const [cardTab, setCardTab] = useState<{ id: string; tab: CardTab } | null>(null);
  const triggerCtx = useTriggerSaveContext(dialogs, () => setEditing(null));
  const forced = cardTabs.find((tab) => tab === forcedSubTab);

  useEffect(() => {
    if (forced) setCategory("ai");
  }, [forced]);

  const offered = useMemo(() => offeredCapabilities(connections), [connections]);
  const predecessors = useMemo(() => predecessorsOf(actions), [actions]);
  const shown = actions.filter((action) => categoryOf(action) === category);
  const tourTarget = tourTargetOf(shown);

  useEffect(() => {
    if (pendingMove && shown.at(-1)?.id === pendingMove) {
      setScroll({ id: pendingMove, mode: "bottom" });
      setPendingMove(null);
    }
  }, [pendingMove, shown]);

  const reload = () => refreshData().catch(() => {});
  const addNew = async () => {
    const action = newActionFor(category, settings, t);
    try {
      await ipc.createAction(action);
      await reload();
      setScroll({ id: action.id, mode: "bottom" });
    } catch (error) {
      logError("Failed to create action", error);
      dialogs.showAlert(t("error.create_action_failed"));
    }
  };
  const restoreDefaults = () =>
    dialogs.showConfirm(t("confirm.restore_default_actions"), () => {
      ipc.restoreDefaultActions().then(reload, (error) => {
        logError("Failed to restore default actions", error);
        dialogs.showAlert(t("error.restore_defaults_failed"));
      });
    });
  const move = async (id: string, offset: -1 | 1) => {
    const order = moveWithinCategory(actions, id, offset);
    if (!order) return;
    await ipc.reorderActions(order).catch((error) => logError("Failed to reorder actions", error));
    await reload();
  };
  /** Switching on needs every required capability; switching off asks first. `commit` writes the change. */
  const setEnabled = (action: ActionDefinition, on: boolean, commit: () => Promise<boolean>) => {
    const save = () =>
      void commit().then((saved) => saved || dialogs.showAlert(t("error.action_save_failed")));
    if (!on) return dialogs.showConfirm(t("confirm.disable_action"), save);
    const missing = missingCapabilities(action, offered);
    if (missing.length)
      return dialogs.showAlert(
        t("warn.capability_not_configured").replaceAll("{capability}", missing.join(", ")),
      );
    save();
  };
  const remove = (action: ActionDefinition) =>
    dialogs.showConfirm(t("confirm.delete_action"), () => {
      ipc.deleteAction(action.id).then(reload, (error) => logError("Failed to delete action", error));
    });
  const onKindChange = (action: ActionDefinition, change: Partial<ActionDefinition>) => {
    const next = categoryOfChange(change);
    if (!next || next === category) return;
    setCategory(next);
    setPendingMove(action.id);
    ipc
      .reorderActions(orderWithLast(actions, action.id))
      .then(reload)
      .catch((error) => {
        logError("Failed to reorder after mode change", error);
        setPendingMove(null);
      });
  };
  const goTo = (target: ActionDefinition) => {
    setCategory(categoryOf(target));
    setScroll({ id: target.id, mode: "top" });
  };
  const onScrolled = useCallback(() => setScroll(null), []);
  const saveTrigger = (value: string | null, doubleTap = false) => {
    const action = editing && actions.find((candidate) => candidate.id === editing.id);
    if (!editing || !action) return setEditing(null);
    void saveActionTrigger(
      triggerCtx,
      action,
      editing.kind === "hotkey" ? "direct_hotkey" : "mouse_trigger",
      value,
      doubleTap,
    );
  };
  const editedAction = editing ? actions.find((action) => action.id === editing.id) : undefined;

  return (
    <div className="actions-tab">
      <div className="pane-header" data-tour-id="settings-actions-header">
        <h3 className="ty-heading">{t("label.actions")}</h3>
        <div className="pane-header__buttons">
          <Button variant="secondary" onClick={restoreDefaults}>
            {t("label.restore_defaults")}
          </Button>
          <Button variant="secondary" onClick={() => void addNew()}>
            {t("label.add_new")}
          </Button>
          <Button onClick={() => setWizardOpen(true)}>{t("aw.title")}</Button>
        </div>
      </div>
      <div data-tour-id="settings-actions-categories">
        <SubTabBar
          horizontal
          tabs={categories.map((key) => ({ key, labelKey: `label.action_category_${key}` }))}
          activeTab={category}
          onTabChange={setCategory}
        />
      </div>
      {shown.length === 0 ? (
        <p className="ty-small pane-empty">{t("label.no_actions_in_category")}</p>
      ) : (
        <ul className="action-list">
          {shown.map((action, index) => {
            const member = isChainMember(action, predecessors);
            const path = member ? chainPath(action, actions) : [];
            const isTour = forced !== undefined && action.id === tourTarget?.id;
            const tab = isTour && forced ? forced : cardTab?.id === action.id ? cardTab.tab : "trigger";
            const cardView = (
              <ActionCard
                action={action}
                tab={tab}
                onTabChange={(next) => setCardTab(next === "trigger" ? null : { id: action.id, tab: next })}
                forcedOpen={isTour}
                tour={action.id === tourTarget?.id}
                firstInList={index === 0}
                lastInList={index === shown.length - 1}
                missingCapabilities={missingCapabilities(action, offered).length > 0}
                scrollTarget={scroll?.id === action.id ? scroll.mode : null}
                onScrolled={onScrolled}
                onMove={(offset) => void move(action.id, offset)}
                onEnabledChange={(on, commit) => setEnabled(action, on, commit)}
                onDelete={() => remove(action)}
                onEditTrigger={(kind) => setEditing({ id: action.id, kind })}
                onKindChange={(change) => onKindChange(action, change)}
                onChainRefused={(error) => dialogs.showAlert(errorText(error))}
              />
            );
            const linksToNext = action.chained_action_id && action.chained_action_id === shown[index + 1]?.id;
            return (
              <Fragment key={action.id}>
                {/* One shape for every card, so that joining or leaving a chain keeps the card as it is. */}
                <li className={member ? "action-slot chain-member" : "action-slot"}>
                  {member && path.length >= 2 && (
                    <nav className="chain-path ty-micro" aria-label={t("action.chain_label")}>
                      {path.map((entry, at) => (
                        <Fragment key={entry.id}>
                          {at > 0 && (
                            <span className="chain-path__arrow reading-arrow" aria-hidden="true">
                              →
                            </span>
                          )}
                          {entry.id === action.id ? (
                            <strong className={entry.enabled ? undefined : "is-off"}>{entry.name}</strong>
                          ) : (
                            <button
                              type="button"
                              className={`link-btn chain-path__link${entry.enabled ? "" : " is-off"}`}
                              onClick={() => goTo(entry)}
                            >
                              {entry.name}
                            </button>
                          )}
                        </Fragment>
                      ))}
                    </nav>
                  )}
                  <ul className="action-list action-list--inner">{cardView}</ul>
                </li>
                {linksToNext && (
                  <li className="chain-connector" aria-hidden="true">
                    <Link2 size={13} />
                  </li>
                )}
              </Fragment>
            );
          })}
        </ul>
      )}
      <HotkeyEditorDialog
        open={editing?.kind === "hotkey" && editedAction !== undefined}
        hotkey={editedAction?.direct_hotkey}
        doubleTap={editedAction?.direct_hotkey_double_tap === true}
        onSave={saveTrigger}
        onCancel={() => setEditing(null)}
      />
      <MouseTriggerEditorDialog
        open={editing?.kind === "mouse" && editedAction !== undefined}
        trigger={editedAction?.mouse_trigger}
        onSave={(trigger) => saveTrigger(trigger)}
        onCancel={() => setEditing(null)}
      />
      <NewActionWizard
        open={wizardOpen}
        onClose={() => setWizardOpen(false)}
        onCreated={(id, mode) => {
          setWizardOpen(false);
          setCategory(wizardCategory[mode] ?? "ai");
          setScroll({ id, mode: "bottom" });
        }}
      />
    </div>
  );
}
