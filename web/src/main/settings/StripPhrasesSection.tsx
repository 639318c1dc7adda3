import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { PhraseListEditor } from "./PhraseListEditor";
import "./audio.css";

const commands = { add: ipc.addUserStripPhrase, remove: ipc.removeUserStripPhrase };

/** Phrases cut from every answer before it is delivered. */
export function StripPhrasesSection() {
  const { state, t } = useApp();
  return (
    <section className="phrase-section">
      <h4 className="ty-body phrase-section__title">{t("label.strip_phrases")}</h4>
      <p className="ty-small form-note">{t("label.strip_phrases_description")}</p>
      <PhraseListEditor
        phrases={state.userStripPhrases?.phrases ?? []}
        noun="strip"
        emptyKey="label.strip_phrases_empty"
        placeholderKey="label.strip_phrases_add_placeholder"
        commands={commands}
      />
    </section>
  );
}
