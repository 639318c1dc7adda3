import type { LibrarySource } from "../../overlays/prompt_library/libraryRules";
import { PromptLibraryPanel } from "../../overlays/prompt_library/PromptLibraryPanel";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import type { ExecutionMode } from "../../runtime/records";
import { useRuns } from "./useRuns";

/** The prompt library over the main window, when its own overlay could not open. */
export function StandaloneLibrary() {
  const { dispatch } = useApp();
  const { runLibraryEntry, showPlCopied } = useRuns();
  const close = () => dispatch({ type: "SET_PROMPT_LIBRARY_STANDALONE", payload: false });
  const copy = async (text: string) => {
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      await ipc.writeClipboard(text).catch(() => {});
    }
    showPlCopied();
    close();
  };
  const runIn = (mode: ExecutionMode) => (text: string, label: string, source: LibrarySource, id: string) => {
    close();
    void runLibraryEntry(text, label, source, id, mode);
  };
  return (
    <PromptLibraryPanel
      variant="modal"
      isOpen
      onClose={close}
      onSelect={(text) => void copy(text)}
      onExecuteOverlay={runIn("overlay")}
      onExecuteCopy={runIn("clipboard")}
      onExecutePasteClipboard={runIn("paste_clipboard")}
      onExecutePaste={runIn("paste")}
    />
  );
}
