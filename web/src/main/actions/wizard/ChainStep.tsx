import { useApp } from "../../../runtime/AppProvider";
import { isSpeechAction } from "../actionRules";
import { Question } from "./WizardQuestion";
import type { StepProps } from "./wizardChoices";

/** Which action runs after this one. */
export function ChainStep({ state, set }: StepProps) {
  const { t, state: store } = useApp();
  const linked = new Set(store.actions.map((action) => action.chained_action_id).filter(Boolean));
  const eligible = store.actions.filter((action) => !linked.has(action.id) && !isSpeechAction(action));
  return (
    <Question title={t("aw.chain_title")} intro={t("aw.chain_intro")}>
      <div className="aw-examples ty-small">
        <strong>{t("aw.chain_examples_title")}</strong>
        <ul>
          <li>{t("aw.chain_example_1")}</li>
          <li>{t("aw.chain_example_2")}</li>
          <li>{t("aw.chain_example_3")}</li>
        </ul>
      </div>
      <select
        className="inline-input ty-small"
        aria-label={t("aw.chain_title")}
        value={state.chainedActionId ?? ""}
        onChange={(event) => set({ chainedActionId: event.target.value || null })}
      >
        <option value="">{t("action.chain_none")}</option>
        {eligible.map((action) => (
          <option key={action.id} value={action.id}>
            {action.name}
          </option>
        ))}
      </select>
      <p className="ty-micro aw-hint">{t("aw.chain_none_hint")}</p>
    </Question>
  );
}
