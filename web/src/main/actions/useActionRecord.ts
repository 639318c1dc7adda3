import { useCallback, useEffect, useRef } from "react";
import { useApp } from "../../runtime/AppProvider";
import { windowEvents } from "../../runtime/bridge";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import type { ActionDefinition } from "../../runtime/records";
import { useSavedRecord } from "../../widgets/useSavedRecord";
import { mergeAction } from "./actionRules";

export interface EditOptions {
  /** Reload the store once the edit is stored (the core's "refresh" event reloads it anyway). */
  refresh?: boolean;
  /** How a refusal reaches the user, in place of the usual toast. */
  onFailure?: (error: unknown) => void;
}

export type ActionEdit = (patch: Partial<ActionDefinition>, options?: EditOptions) => Promise<boolean>;

/**
 * One action card's record. Each edit is merged into the record as last sent, not as last loaded, and the
 * edits go to the core one after another, so a quick second edit never undoes the first.
 */
export function useActionRecord(action: ActionDefinition) {
  const { t, refreshData } = useApp();
  const queue = useRef<Promise<unknown>>(Promise.resolve());
  const inFlight = useRef(0);
  const record = useSavedRecord<ActionDefinition>(action, {
    persist: (sent) => {
      const run = queue.current.then(() => ipc.updateAction(sent));
      queue.current = run.catch(() => {});
      return run;
    },
  });
  const begin = useRef(record.begin);
  begin.current = record.begin;

  // The store's copy wins whenever none of our own edits is still on its way.
  useEffect(() => {
    if (inFlight.current === 0) begin.current(action);
  }, [action]);

  const latest = record.latest;
  const save = record.save;
  const setForm = record.setForm;
  const edit = useCallback<ActionEdit>(
    async (patch, { refresh = true, onFailure } = {}) => {
      const next = mergeAction(latest(), patch);
      setForm(next);
      inFlight.current += 1;
      const outcome = await save(next);
      inFlight.current -= 1;
      if (!outcome.saved) {
        if (onFailure) onFailure(outcome.error);
        else {
          logError("Failed to save action", outcome.error);
          windowEvents.raise("action-error", { message: t("error.action_save_failed"), level: "error" });
        }
      }
      if (refresh || !outcome.saved) await refreshData().catch(() => {});
      return outcome.saved;
    },
    [latest, save, setForm, t, refreshData],
  );

  return { action: record.form, latest, edit };
}
