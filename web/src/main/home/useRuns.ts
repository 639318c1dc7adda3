import { useCallback } from "react";
import type { LibrarySource } from "../../overlays/prompt_library/libraryRules";
import { useApp } from "../../runtime/AppProvider";
import { type ActionRequest, ipc } from "../../runtime/ipc";
import { errorText, logError } from "../../runtime/log";
import type { ExecutionMode } from "../../runtime/records";
import { useShell } from "../shared/shellContext";

export type { LibrarySource } from "../../overlays/prompt_library/libraryRules";
export type CardRunMode = ExecutionMode | "save_dialog" | "save_auto";

const plCopiedToastMs = 6000;

/**
 * The runs that the home view and the prompt library start: each marks the window busy, steps aside for a
 * paste, shows a failure as the action toast, and always ends by undoing both.
 */
export function useRuns() {
  const shell = useShell();
  const { state, dispatch } = useApp();
  const { showActionToast, handOverFocus, setProcessing, setChainStep, promptText, clipboardMode } = shell;

  const guarded = useCallback(
    async (stepAside: boolean, failure: string, run: () => Promise<unknown>) => {
      const restore = await handOverFocus(stepAside);
      setProcessing(true);
      try {
        await run();
      } catch (error) {
        logError(failure, error);
        showActionToast(errorText(error));
      } finally {
        setProcessing(false);
        setChainStep(null);
        await restore();
      }
    },
    [handOverFocus, setProcessing, setChainStep, showActionToast],
  );

  const runAction = useCallback(
    (
      actionId: string,
      mode: CardRunMode = "paste",
      prompt?: string,
      source?: "file_picker" | "clipboard",
    ) => {
      const action = state.actions.find((candidate) => candidate.id === actionId);
      const isSave = mode === "save_dialog" || mode === "save_auto";
      const isAudioGeneration = action?.mode === "audio_generation";
      const stepAside = !isSave && !isAudioGeneration && mode !== "clipboard" && mode !== "overlay";
      const request: ActionRequest = {
        prompt: prompt || promptText,
        execution_mode: isSave ? "paste" : mode,
      };
      if (isSave) request.save_mode_override = mode;
      if (source) request.audio_input_source = source;
      return guarded(stepAside, "Execution failed", () => ipc.executeAction(actionId, request));
    },
    [state.actions, promptText, guarded],
  );

  /** A quick prompt, or a library entry run as one, on the clipboard with the typed text beside it. */
  const runQuickPrompt = useCallback(
    (prompt: string, label: string, mode: ExecutionMode, userText: string | null = promptText.trim()) => {
      const stepAside = mode === "paste" || mode === "paste_clipboard";
      return guarded(stepAside, "Quick prompt execution failed", () =>
        ipc.executeQuickPrompt(prompt, label, mode, clipboardMode, userText),
      );
    },
    [clipboardMode, promptText, guarded],
  );

  const showPlCopied = useCallback(() => {
    dispatch({ type: "SET_GLOBAL_TOAST", payload: "toast.pl_copied" });
    setTimeout(() => dispatch({ type: "SET_GLOBAL_TOAST", payload: null }), plCopiedToastMs);
  }, [dispatch]);

  /** One of the four run buttons of a prompt-library entry, by where the entry comes from. */
  const runLibraryEntry = useCallback(
    async (text: string, label: string, source: LibrarySource, id: string, mode: ExecutionMode) => {
      if (source === "action") return runAction(id, mode);
      if (source === "quick") return runQuickPrompt(text, label, mode);
      try {
        if (mode === "overlay") await ipc.showResultOverlay(text, "cursor", 5);
        else if (mode === "clipboard") {
          await ipc.writeClipboard(text);
          showPlCopied();
        } else {
          await ipc.pasteText(text);
          if (mode === "paste_clipboard") await ipc.writeClipboard(text);
        }
      } catch (error) {
        logError("Prompt library run failed", error);
        showActionToast(errorText(error));
      }
    },
    [runAction, runQuickPrompt, showPlCopied, showActionToast],
  );

  return { runAction, runQuickPrompt, runLibraryEntry, showPlCopied, guarded };
}
