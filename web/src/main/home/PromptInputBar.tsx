import {
  AppWindow,
  ArrowRight,
  ArrowRightLeft,
  ClipboardCopy,
  Clipboard as ClipboardIcon,
  ClipboardPaste,
  ClipboardX,
  Copy,
  Link2,
  Mic,
} from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { logError } from "../../runtime/log";
import type { ClipboardMode, ExecutionMode } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { Text } from "../../widgets/Text";
import { Tooltip } from "../../widgets/Tooltip";
import { useOutsideClick } from "../../widgets/useOutsideClick";
import { useShell } from "../shared/shellContext";
import { RecordingControls } from "../speech/RecordingControls";
import { InlineModelSelector } from "./InlineModelSelector";
import { clipboardModes, clipboardUsable, executionModes, freePromptLabel, runBlocked } from "./promptRules";
import { useRuns } from "./useRuns";

const menuOpenMs = 30_000;

type Icon = typeof ClipboardIcon;
/** A mode's icon: what joins the prompt, and an arrow where the two parts change places or only one goes. */
const iconOf = (Base: Icon, Mark?: Icon) =>
  Mark ? (
    <span className="mode-icon">
      <Base size={15} aria-hidden />
      <Mark size={10} className="reading-arrow" aria-hidden />
    </span>
  ) : (
    <Base size={15} aria-hidden />
  );

const modeIcon: Record<ClipboardMode, React.ReactNode> = {
  include: iconOf(ClipboardIcon),
  include_swapped: iconOf(ClipboardIcon, ArrowRightLeft),
  merge: iconOf(Link2),
  merge_swapped: iconOf(Link2, ArrowRight),
  exclude: iconOf(ClipboardX),
  forward: iconOf(ClipboardIcon, ArrowRight),
};

const runIcon: Partial<Record<ExecutionMode, React.ReactNode>> = {
  overlay: <AppWindow size={15} aria-hidden />,
  clipboard: <Copy size={15} aria-hidden />,
  paste_clipboard: <ClipboardPaste size={15} aria-hidden />,
};

/** The typed prompt with its connection, clipboard mode and the four ways to run it. */
export function PromptInputBar() {
  const { state, t, updateSetting } = useApp();
  const {
    promptText,
    setPromptText,
    clipboardMode,
    setClipboardMode,
    isProcessing,
    chainStep,
    showActionToast,
    recorder,
  } = useShell();
  const { runQuickPrompt } = useRuns();
  const connected = state.status === "connected";
  const kind = state.clipboardPreview?.content_type;
  const usable = clipboardUsable(kind);
  const hasText = promptText.trim().length > 0;
  const recordingState = recorder.recording.state;
  const busy = isProcessing || recordingState !== "idle";
  const hasStt = state.connections.some(
    (connection) => connection.connection_id === state.activeDefaults.stt,
  );
  const blocked = runBlocked(clipboardMode, hasText, usable);
  const runsOff = busy || blocked;

  const run = (mode: ExecutionMode) => {
    if (runsOff) return;
    if (kind && kind !== "empty" && !usable && clipboardMode !== "exclude")
      showActionToast(t("warning.clipboard.non_text_ignored"), "warning");
    void runQuickPrompt(promptText, freePromptLabel(promptText), mode, null);
  };

  const chooseMode = (mode: ClipboardMode) => {
    setClipboardMode(mode);
    setMenuOpen(false);
    updateSetting({ promptbar_clipboard_mode: mode }).catch((error) =>
      logError("promptbar_clipboard_mode", error),
    );
  };

  const [menuOpen, setMenuOpen] = useState(false);
  const toggle = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  useOutsideClick([toggle, menu], () => setMenuOpen(false), menuOpen);
  useEffect(() => {
    if (!menuOpen) return;
    const timer = setTimeout(() => setMenuOpen(false), menuOpenMs);
    return () => clearTimeout(timer);
  }, [menuOpen]);
  const [menuPlace, setMenuPlace] = useState({ top: 0, right: 0, maxHeight: 100 });
  const openMenu = () => {
    const rect = toggle.current?.getBoundingClientRect();
    if (rect)
      setMenuPlace({
        top: rect.bottom + 6,
        right: window.innerWidth - rect.right,
        maxHeight: Math.max(100, window.innerHeight - rect.bottom - 6 - 18),
      });
    setMenuOpen((open) => !open);
  };

  return (
    <div className={`prompt-input-bar${isProcessing ? " processing" : ""}`}>
      {isProcessing && chainStep !== null && <span className="chain-step-badge ty-micro">{chainStep}</span>}
      {connected && <InlineModelSelector />}
      <textarea
        className="prompt-input ty-body-sm"
        data-tour-id="prompt-input"
        rows={1}
        value={promptText}
        placeholder={t("placeholder.prompt_input")}
        aria-label={t("placeholder.prompt_input")}
        onChange={(event) => setPromptText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== "Enter" || event.shiftKey) return;
          event.preventDefault();
          run(state.settings?.promptbar_execution_mode ?? "overlay");
        }}
      />
      {recordingState === "idle" && hasStt && (
        <Tooltip content={t("tooltip.mic_start")}>
          <Button
            variant="mic"
            aria-label={t("tooltip.mic_start")}
            disabled={isProcessing}
            onClick={() => void recorder.startRecording("prompt", "text")}
          >
            <Mic size={14} aria-hidden />
          </Button>
        </Tooltip>
      )}
      {recorder.recording.source === "prompt" && <RecordingControls recorder={recorder} />}
      <Tooltip content={t(`clipboard_mode.${clipboardMode}.label`)}>
        <Button
          ref={toggle}
          variant="clipboardToggle"
          active={clipboardMode !== "exclude"}
          disabled={busy}
          data-tour-id="clipboard-mode"
          aria-label={t(`clipboard_mode.${clipboardMode}.label`)}
          aria-expanded={menuOpen}
          onClick={openMenu}
        >
          {modeIcon[clipboardMode]}
        </Button>
      </Tooltip>
      {menuOpen && (
        <div
          ref={menu}
          className="clipboard-mode-menu"
          role="menu"
          style={{ top: menuPlace.top, right: menuPlace.right, maxHeight: menuPlace.maxHeight }}
        >
          {clipboardModes.map(({ mode, described }) => (
            <button
              key={mode}
              type="button"
              role="menuitemradio"
              aria-checked={mode === clipboardMode}
              className={`clipboard-mode-menu__row${mode === clipboardMode ? " is-current" : ""}`}
              onClick={() => chooseMode(mode)}
            >
              <span className="clipboard-mode-menu__icon">{modeIcon[mode]}</span>
              <span className="clipboard-mode-menu__texts">
                <Text variant="small">{t(`clipboard_mode.${mode}.label`)}</Text>
                <Text variant="micro" color="muted" className="clipboard-mode-menu__shape">
                  {t(`clipboard_mode.${mode}.shape`)}
                </Text>
                {described && (
                  <Text variant="micro" color="secondary">
                    {t(`clipboard_mode.${mode}.desc`)}
                  </Text>
                )}
              </span>
            </button>
          ))}
          <Text as="p" variant="micro" color="muted" className="clipboard-mode-menu__note">
            {t("clipboard_mode.qp_note")}
          </Text>
        </div>
      )}
      <div className="prompt-run-buttons" data-tour-id="promptbar-exec-buttons">
        {executionModes.map(({ mode, tooltip }) => (
          <Tooltip key={mode} content={t(tooltip)}>
            {mode === "paste" ? (
              <Button
                variant="primary"
                className="prompt-run-main"
                disabled={runsOff}
                onClick={() => run(mode)}
              >
                {t("label.ai_paste")}
              </Button>
            ) : (
              <Button variant="icon" aria-label={t(tooltip)} disabled={runsOff} onClick={() => run(mode)}>
                {runIcon[mode] ?? <ClipboardCopy size={15} aria-hidden />}
              </Button>
            )}
          </Tooltip>
        ))}
      </div>
    </div>
  );
}
