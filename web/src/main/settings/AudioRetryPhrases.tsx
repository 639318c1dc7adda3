import { useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import { FormField } from "../../widgets/FormField";
import { AppInput } from "../../widgets/inputs";
import { ToggleSwitch } from "../../widgets/ToggleSwitch";
import { PhraseListEditor } from "./PhraseListEditor";

const commands = { add: ipc.addUserRetryPhrase, remove: ipc.removeUserRetryPhrase };

/** The typed limit as stored: empty clears it, 0 or nonsense means the usual 100, and it stays within 50 to 500. */
export function maxLengthOf(typed: string): number | null {
  if (typed.trim() === "") return null;
  const value = Number.parseInt(typed, 10);
  return Math.min(500, Math.max(50, !value ? 100 : value));
}

/** The user's own phrases that mark a transcription as failed, and how long an answer they are looked for in. */
export function AudioRetryPhrases() {
  const { state, t, refreshData } = useApp();
  const phrases = state.userRetryPhrases;
  const stored = phrases?.max_response_length ?? null;
  // Only a field the user typed into is saved: leaving it untouched keeps the stored limit.
  const [typed, setTyped] = useState<string | null>(null);

  const commitLength = async () => {
    if (typed === null) return;
    const next = maxLengthOf(typed);
    setTyped(null);
    if (next === stored) return;
    try {
      await ipc.updateUserRetryPhrasesSettings({ maxResponseLength: next });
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
          <AppInput
            width="xs"
            inputMode="numeric"
            placeholder="100"
            aria-label={t("label.stt_retry_phrases_max_len")}
            value={typed ?? (stored === null ? "" : String(stored))}
            onChange={(event) => setTyped(event.target.value.replace(/\D/g, "").slice(0, 3))}
            onBlur={() => void commitLength()}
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
