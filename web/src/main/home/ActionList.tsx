import { AppWindow, ClipboardPaste, Copy, FileUp, Mic, Save } from "lucide-react";
import { useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { windowEvents } from "../../runtime/bridge";
import type { ActionDefinition } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { Text } from "../../widgets/Text";
import { Tooltip } from "../../widgets/Tooltip";
import type { RecordingTarget } from "../shared/recording";
import { mainViews, useShell } from "../shared/shellContext";
import { visibleActions } from "../shared/windowSize";
import { AudioModeSwitch, LanguageChips } from "../speech/CardSpeech";
import { RecordingControls } from "../speech/RecordingControls";
import { CardTriggers } from "./CardTriggers";
import { type CardFacts, cardFacts, tourTargets } from "./cardRules";
import { type CardRunMode, useRuns } from "./useRuns";

/** The lower half of the home view: a card for each shown action, with the buttons that run it. */
export function ActionList() {
  const { state } = useApp();
  const actions = visibleActions(state.actions);
  const context = {
    connections: state.connections,
    activeDefaults: state.activeDefaults,
    connected: state.status === "connected",
  };
  const cards = actions.map((action) => ({ action, facts: cardFacts(action, context) }));
  const targets = tourTargets(cards.map((card) => card.facts));
  const [ttsText, setTtsText] = useState<Record<string, string>>({});
  useEffect(
    () =>
      windowEvents.listen("tts-text-update", (update) => {
        if (update?.actionId) setTtsText((texts) => ({ ...texts, [update.actionId]: update.text ?? "" }));
      }),
    [],
  );

  return (
    <ul className="action-list">
      {cards.map(({ action, facts }, index) => {
        let tourId: string | undefined;
        if (index === targets.text) tourId = "action-card-text";
        else if (index === targets.speech) tourId = "action-card-stt";
        return (
          <ActionCard
            key={action.id}
            action={action}
            facts={facts}
            tourId={tourId}
            ttsText={ttsText[action.id] ?? ""}
            onTtsText={(text) => setTtsText((texts) => ({ ...texts, [action.id]: text }))}
          />
        );
      })}
    </ul>
  );
}

interface CardProps {
  action: ActionDefinition;
  facts: CardFacts;
  tourId?: string;
  ttsText: string;
  onTtsText: (text: string) => void;
}

function ActionCard({ action, facts, tourId, ttsText, onTtsText }: CardProps) {
  const { state, t } = useApp();
  const { openSettings, isProcessing, recorder } = useShell();
  const { runAction } = useRuns();
  const connected = state.status === "connected";
  const run = (mode: CardRunMode, prompt?: string, source?: "file_picker" | "clipboard") =>
    void runAction(action.id, mode, prompt, source);
  const recordingIdle = recorder.recording.state === "idle";
  const recordingHere =
    !recordingIdle && recorder.recording.source === "action" && recorder.recording.actionId === action.id;
  const record = (target: RecordingTarget) =>
    void recorder.startRecording("action", target, undefined, undefined, action.id);
  const runOff = facts.disabled || isProcessing || !recordingIdle;
  const basicOff = !action.enabled || !connected || isProcessing;
  const speech = facts.kind === "speech";
  const start = (mode: CardRunMode) => (speech ? record(mode as RecordingTarget) : run(mode));

  const modeIcons = !facts.setupRequired && (
    <>
      <IconRun label={t("tooltip.execute_overlay")} disabled={runOff} onClick={() => start("overlay")}>
        <AppWindow size={14} aria-hidden />
      </IconRun>
      <IconRun label={t("tooltip.execute_clipboard")} disabled={runOff} onClick={() => start("clipboard")}>
        <Copy size={14} aria-hidden />
      </IconRun>
      <IconRun
        label={t("tooltip.execute_paste_clipboard")}
        disabled={runOff}
        onClick={() => start("paste_clipboard")}
      >
        <ClipboardPaste size={14} aria-hidden />
      </IconRun>
    </>
  );
  const setupButton = (
    <Button
      variant="secondary"
      className="action-card__main"
      disabled={basicOff || !recordingIdle || !mainViews.settings}
      onClick={() => openSettings("connections")}
    >
      {t("label.setup")}
    </Button>
  );

  let buttons: React.ReactNode = null;
  switch (facts.kind) {
    case "speech_to_speech":
      buttons = (
        <>
          <IconRun
            label={t("tooltip.sts_record")}
            disabled={basicOff || !recordingIdle}
            onClick={() => record("paste")}
          >
            <Mic size={14} aria-hidden />
          </IconRun>
          <IconRun
            label={t("tooltip.sts_file")}
            disabled={basicOff}
            onClick={() => run("paste", undefined, "file_picker")}
          >
            <FileUp size={14} aria-hidden />
          </IconRun>
          <IconRun
            label={t("tooltip.sts_clipboard")}
            disabled={basicOff}
            onClick={() => run("paste", undefined, "clipboard")}
          >
            <ClipboardPaste size={14} aria-hidden />
          </IconRun>
        </>
      );
      break;
    case "audio_generation":
      buttons = (
        <>
          <input
            className="inline-input ty-small action-card__tts"
            value={ttsText}
            placeholder={t("placeholder.tts_input")}
            aria-label={t("placeholder.tts_input")}
            title={t("placeholder.tts_input")}
            disabled={runOff}
            onChange={(event) => onTtsText(event.target.value)}
            onKeyDown={(event) => event.key === "Enter" && run("paste", ttsText)}
          />
          <IconRun
            label={t("tooltip.tts_speak")}
            disabled={facts.disabled || isProcessing || !recordingIdle}
            onClick={() => record("tts_generate")}
          >
            <Mic size={14} aria-hidden />
          </IconRun>
          <IconRun
            label={t("tooltip.save_dialog")}
            disabled={runOff}
            onClick={() => run("save_dialog", ttsText)}
          >
            <Save size={14} aria-hidden />
          </IconRun>
          <Tooltip content={t("tooltip.generate_audio")}>
            <Button className="action-card__main" disabled={runOff} onClick={() => run("paste", ttsText)}>
              {t("label.generate")}
            </Button>
          </Tooltip>
        </>
      );
      break;
    case "save_to_file": {
      const folder = action.save_file_config?.folder_path || state.settings?.app.default_save_folder;
      buttons = (
        <>
          <IconRun label={t("tooltip.save_dialog")} disabled={basicOff} onClick={() => run("save_dialog")}>
            <Save size={14} aria-hidden />
          </IconRun>
          <Tooltip content={t("tooltip.save_auto")}>
            <Button
              className="action-card__main"
              disabled={basicOff || !folder}
              onClick={() => run("save_auto")}
            >
              {t("label.quick_save")}
            </Button>
          </Tooltip>
        </>
      );
      break;
    }
    default:
      buttons = facts.setupRequired ? (
        setupButton
      ) : (
        <>
          {modeIcons}
          <Tooltip content={t("tooltip.execute_paste")}>
            <Button className="action-card__main" disabled={runOff} onClick={() => start("paste")}>
              {t(action.mode === "ai_transform" || speech ? "label.ai_paste" : "label.paste")}
            </Button>
          </Tooltip>
        </>
      );
  }

  return (
    <li
      className={`action-card${facts.disabled ? " action-card--disabled" : ""}`}
      data-tour-id={tourId}
      aria-disabled={facts.disabled || undefined}
    >
      <div className="action-card__head">
        <Text variant="body-sm" className="action-card__name own-direction">
          {action.name}
        </Text>
        <span className="action-card__triggers">
          <CardTriggers
            hotkey={action.direct_hotkey}
            doubleTap={action.direct_hotkey_double_tap === true}
            mouseTrigger={action.mouse_trigger}
          />
          {action.panel_quick_key !== undefined && (
            <span className="quick-key-badge ty-micro">{action.panel_quick_key}</span>
          )}
        </span>
        {facts.setupRequired && <span className="setup-badge ty-micro">{t("label.setup_required")}</span>}
      </div>
      <div className="action-card__body">
        <Text variant="micro" color="muted" className="action-card__description own-direction">
          {action.description}
        </Text>
        {speech && (
          <span className="action-card__speech">
            <AudioModeSwitch action={action} />
            <LanguageChips action={action} />
          </span>
        )}
        <span className="action-card__buttons">
          {recordingHere ? <RecordingControls recorder={recorder} cancellable /> : buttons}
        </span>
      </div>
    </li>
  );
}

function IconRun({
  label,
  disabled,
  onClick,
  children,
}: {
  label: string;
  disabled: boolean;
  onClick: () => void;
  children: React.ReactNode;
}) {
  return (
    <Tooltip content={label}>
      <Button variant="icon" aria-label={label} disabled={disabled} onClick={onClick}>
        {children}
      </Button>
    </Tooltip>
  );
}
