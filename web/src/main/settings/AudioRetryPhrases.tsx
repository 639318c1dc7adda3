import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import { FormField } from "../../widgets/FormField";
import { NumberInput } from "../../widgets/NumberInput";
import { ToggleSwitch } from "../../widgets/ToggleSwitch";
import { PhraseListEditor } from "./PhraseListEditor";

const commands = { add: ipc.addUserRetryPhrase, remove: ipc.removeUserRetryPhrase };

/** The user's own phrases that mark a transcription as failed, and how long an answer they are looked for in. */
export function AudioRetryPhrases() {
  const { state, t, refreshData } = useApp();
  const phrases = state.userRetryPhrases;
  const stored = phrases?.max_response_length ?? null;
  // An emptied field goes back to the built-in limit.
  const saveLength = async (next: number | null) => {
    try {
      await ipc.updateUserRetryPhrasesSettings({ maxResponseLength: next ?? -1 });
      await refreshData();
    } catch (error) {
      logError("Failed to update max response length", error);
    }
  };
  const setShare = async (on: boolean) => {
    try {
      await ipc.updateUserRetryPhrasesSettings({ shareEnabled: on });
      await refreshData();
    } catch (error) {
      logError("Failed to update share setting", error);
    }
  };

  return (
    <section className="phrase-section">
      <h4 className="ty-body phrase-section__title">{t("label.stt_retry_phrases")}</h4>
      <p className="ty-small form-note">{t("label.stt_retry_phrases_description")}</p>
      <PhraseListEditor
        phrases={phrases?.phrases ?? []}
        noun="retry"
        emptyKey="label.stt_retry_phrases_empty"
        placeholderKey="label.stt_retry_phrases_add_placeholder"
        caseInsensitive
        commands={commands}
      />
      <div className="settings-row">
        <FormField
          label={t("label.stt_retry_phrases_max_len")}
          hint={t("label.stt_retry_phrases_max_len_hint")}
        >
          <NumberInput
            width="xs"
            min={50}
            max={500}
            empty={null}
            placeholder="100"
            aria-label={t("label.stt_retry_phrases_max_len")}
            value={stored}
            onValue={saveLength}
          />
        </FormField>
      </div>
      <div className="settings-row">
        <FormField
          label={t("label.stt_retry_phrases_share")}
          hint={t("label.stt_retry_phrases_share_description")}
        >
          <ToggleSwitch
            label={t("label.stt_retry_phrases_share")}
            checked={phrases?.share_enabled ?? false}
            onChange={(on) => void setShare(on)}
          />
        </FormField>
      </div>
    </section>
  );
}
