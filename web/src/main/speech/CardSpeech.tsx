import { useApp } from "../../runtime/AppProvider";
import { windowEvents } from "../../runtime/bridge";
import { ipc } from "../../runtime/ipc";
import type { ActionDefinition, AudioMode } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { Tooltip } from "../../widgets/Tooltip";
import { useShell } from "../shared/shellContext";
import {
  cardInputLanguage,
  cardOutputLanguage,
  chipRole,
  pickInput,
  shownAudioMode,
  toggleOutput,
} from "./cardSpeech";
import { isLocalStt } from "./languages";
import "./speech.css";

function useActionSave() {
  const { t, refreshData } = useApp();
  return async (action: ActionDefinition) => {
    try {
      await ipc.updateAction(action);
    } catch {
      windowEvents.raise("action-error", { message: t("error.action_save_failed") });
    }
    await refreshData();
  };
}

const audioModes: { mode: AudioMode; label: string; tooltip: string }[] = [
  { mode: "instruct", label: "label.audio_mode_instruct", tooltip: "tooltip.audio_mode_instruct" },
  { mode: "transcribe", label: "label.audio_mode_transcribe", tooltip: "tooltip.audio_mode_transcribe" },
];

/** Whether a speech action's model follows spoken instructions or only writes down what it hears. */
export function AudioModeSwitch({ action }: { action: ActionDefinition }) {
  const { state, t } = useApp();
  const save = useActionSave();
  const shown = shownAudioMode(action, { ...state, sttDefault: state.activeDefaults.stt });
  if (!shown) return null;
  return (
    <span className="mode-toggle card-audio-mode">
      {audioModes.map(({ mode, label, tooltip }) => (
        <Tooltip key={mode} content={t(tooltip)}>
          <Button
            variant="segment"
            className="ty-micro"
            active={mode === shown}
            onClick={() => mode !== action.audio_mode && void save({ ...action, audio_mode: mode })}
          >
            {t(label)}
          </Button>
        </Tooltip>
      ))}
    </span>
  );
}

/** The card's languages: a left click picks the spoken one, a right click the one to write. */
export function LanguageChips({ action }: { action: ActionDefinition }) {
  const { state, t } = useApp();
  const { chosenLanguages, chooseLanguage } = useShell();
  const save = useActionSave();
  const languages = action.stt_config?.stt_languages ?? [];
  if (languages.length === 0) return null;
  const local = isLocalStt(action.stt_connection_id, { ...state, sttDefault: state.activeDefaults.stt });
  const input = cardInputLanguage(action, chosenLanguages[action.id]);
  const output = cardOutputLanguage(action, local);

  const pick = (code: string) => {
    chooseLanguage(action.id, code);
    void save(pickInput(action, code));
  };
  const makeOutput = (code: string) => {
    if (local || code === "all") return;
    const change = toggleOutput(action, code, input);
    if (change.input !== null) chooseLanguage(action.id, change.input);
    void save(change.action);
  };
  const tip = (name: string) =>
    t("tooltip.language_chip")
      .replaceAll("{name}", name)
      .replaceAll("{input_label}", t("tooltip.input_language"))
      .replaceAll("{output_label}", t("tooltip.output_language"));

  return (
    <span className="stt-lang-chips">
      {languages.map((language) => {
        const role = chipRole(language.code, input, output);
        return (
          <Tooltip key={language.code} content={tip(language.name)}>
            <button
              type="button"
              className={`stt-lang-chip ty-micro${role === "plain" ? "" : ` stt-lang-chip--${role}`}`}
              aria-pressed={role !== "plain"}
              onClick={() => pick(language.code)}
              onContextMenu={(event) => {
                event.preventDefault();
                makeOutput(language.code);
              }}
            >
              {language.code.toUpperCase()}
            </button>
          </Tooltip>
        );
      })}
    </span>
  );
}
