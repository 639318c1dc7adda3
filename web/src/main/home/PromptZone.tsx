import { useState } from "react";
import type { LibrarySource } from "../../overlays/prompt_library/libraryRules";
import { PromptLibraryPanel } from "../../overlays/prompt_library/PromptLibraryPanel";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import type { ExecutionMode } from "../../runtime/records";
import { Text } from "../../widgets/Text";
import { mainViews, useShell } from "../shellContext";
import { ClipboardPreview } from "./ClipboardPreview";
import { PromptInputBar } from "./PromptInputBar";
import { QuickPromptRow } from "./QuickPromptRow";
import { useRuns } from "./useRuns";
import "./home.css";

/** The upper half of the home view: the clipboard, the quick prompts that fit it, and the typed prompt. */
export function PromptZone() {
  const { state, t } = useApp();
  const shell = useShell();
  const { runLibraryEntry } = useRuns();
  const [libraryOpen, setLibraryOpen] = useState(false);
  const connected = state.status === "connected";
  const idle = !shell.isProcessing;
  const has = (capability: "llm" | "stt") =>
    state.connections.some((connection) => connection.connection_id === state.activeDefaults[capability]);
  const canRunText = connected && has("llm") && idle;
  const canRunAudio = connected && has("stt") && idle;
  const showHelp = state.settings?.app.show_help_button !== false && mainViews.tour !== undefined;
  const runIn = (mode: ExecutionMode) => (text: string, label: string, source: LibrarySource, id: string) => {
    setLibraryOpen(false);
    void runLibraryEntry(text, label, source, id, mode);
  };

  return (
    <section className="prompt-zone">
      <div className="prompt-zone__top">
        <ClipboardPreview />
        <QuickPromptRow canRunText={canRunText} canRunAudio={canRunAudio} />
      </div>
      <PromptInputBar />
      <div className="prompt-footer">
        <div className="prompt-footer__library">
          <button
            type="button"
            className="prompt-footer__link ty-small"
            data-tour-id="prompt-library"
            aria-expanded={libraryOpen}
            onClick={() => setLibraryOpen((open) => !open)}
          >
            {t("label.prompt_library")}
          </button>
          <PromptLibraryPanel
            isOpen={libraryOpen}
            onClose={() => setLibraryOpen(false)}
            onSelect={(text) => shell.setPromptText(text)}
            onExecuteOverlay={runIn("overlay")}
            onExecuteCopy={runIn("clipboard")}
            onExecutePasteClipboard={runIn("paste_clipboard")}
            onExecutePaste={runIn("paste")}
          />
        </div>
        <button
          type="button"
          className="prompt-footer__link ty-small"
          data-tour-id="chat-button"
          onClick={() => ipc.showChatOverlay().catch(() => {})}
        >
          {t("label.chat")}
        </button>
        {connected && (
          <Text variant="micro" color="muted" className="prompt-footer__disclaimer">
            {t("label.ai_disclaimer")}
          </Text>
        )}
        {showHelp && (
          <button
            type="button"
            className="prompt-footer__link ty-small"
            data-tour-id="help-button"
            onClick={() => shell.startTour("panel")}
          >
            {t("label.help")}
          </button>
        )}
        {mainViews.settings && (
          <button
            type="button"
            className="prompt-footer__link ty-small"
            data-tour-id="history-button"
            onClick={() => shell.openSettings("history")}
          >
            {t("label.history")}
          </button>
        )}
      </div>
    </section>
  );
}
