import { useCallback, useRef } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import type { QuickPrompt } from "../../runtime/records";

/**
 * The quick-prompt list, saved whole. While a save is on its way the next edit starts from the list that was
 * sent, not from the store's older copy, and the saves go out one after another.
 */
export function useQuickPromptList(onFailure: () => void) {
  const { state, refreshData } = useApp();
  const stored = useRef(state.quickPrompts);
  stored.current = state.quickPrompts;
  const sent = useRef<QuickPrompt[] | null>(null);
  const inFlight = useRef(0);
  const queue = useRef<Promise<unknown>>(Promise.resolve());
  const failed = useRef(onFailure);
  failed.current = onFailure;

  const current = useCallback(() => (inFlight.current > 0 && sent.current) || stored.current, []);
  const save = useCallback(
    async (list: QuickPrompt[]) => {
      sent.current = list;
      inFlight.current += 1;
      const run = queue.current.then(() => ipc.updateQuickPrompts(list));
      queue.current = run.catch(() => {});
      try {
        await run;
        await refreshData();
        return true;
      } catch (error) {
        logError("Failed to save quick prompts", error);
        failed.current();
        return false;
      } finally {
        inFlight.current -= 1;
      }
    },
    [refreshData],
  );
  return { current, save };
}
