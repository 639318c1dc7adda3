import { type CSSProperties, useRef, useState } from "react";
import type { LibrarySource } from "../../overlays/prompt_library/libraryRules";
import { PromptLibraryPanel } from "../../overlays/prompt_library/PromptLibraryPanel";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import type { ExecutionMode } from "../../runtime/records";
import { Text } from "../../widgets/Text";
import { mainViews, useShell } from "../shared/shellContext";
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
  const libraryButton = useRef<HTMLButtonElement>(null);
  const [libraryPlace, setLibraryPlace] = useState<CSSProperties>({});
  const toggleLibrary = () => {
    const rect = libraryButton.current?.getBoundingClientRect();
    // Under its link, as high as the room below allows.
    if (rect)
      setLibraryPlace({
        top: rect.bottom + 6,
        left: rect.left,
        ["--pl-popover-height" as string]: `${Math.max(120, Math.min(300, window.innerHeight - rect.bottom - 16))}px`,
      });
    setLibraryOpen((open) => !open);
  };
  const connected = state.status === "connected";
  const idle = !shell.isProcessing && shell.recorder.recording.state === "idle";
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
            ref={libraryButton}
            aria-expanded={libraryOpen}
            onClick={toggleLibrary}
          >
            {t("label.prompt_library")}
          </button>
          {libraryOpen && (
            <div className="prompt-library-popover" style={libraryPlace}>
              <PromptLibraryPanel
                isOpen
                onClose={() => setLibraryOpen(false)}
                onSelect={(text) => shell.setPromptText(text)}
                onExecuteOverlay={runIn("overlay")}
                onExecuteCopy={runIn("clipboard")}
                onExecutePasteClipboard={runIn("paste_clipboard")}
                onExecutePaste={runIn("paste")}
              />
            </div>
          )}
        </div>
        <FooterLink tourId="chat-button" onClick={() => ipc.showChatOverlay().catch(() => {})}>
          {t("label.chat")}
        </FooterLink>
        {connected && (
          <Text variant="micro" color="muted" className="prompt-footer__disclaimer">
            {t("label.ai_disclaimer")}
          </Text>
        )}
        {showHelp && (
          <FooterLink tourId="help-button" onClick={() => shell.startTour("panel")}>
            {t("label.help")}
          </FooterLink>
        )}
        {mainViews.settings && (
          <FooterLink tourId="history-button" onClick={() => shell.openSettings("history")}>
            {t("label.history")}
          </FooterLink>
        )}
      </div>
    </section>
  );
}

function FooterLink({
  tourId,
  onClick,
  children,
}: {
  tourId: string;
  onClick: () => void;
  children: string;
}) {
  return (
    <button type="button" className="prompt-footer__link ty-small" data-tour-id={tourId} onClick={onClick}>
      {children}
    </button>
  );
}
