import { useApp } from "../../../runtime/AppProvider";
import { Check, Options, Question } from "./WizardQuestion";
import { results, type StepProps, timings } from "./wizardChoices";

/** Where the result goes. */
export function ResultDeliveryStep({ state, set }: StepProps) {
  const { t } = useApp();
  return (
    <Question
      title={t("aw.result_title")}
      intro={
        <>
          {t("aw.result_hint")} <strong>{t("aw.result_hint_bold")}</strong>
        </>
      }
    >
      <Options
        name="result"
        options={results}
        value={state.executionMode}
        recommended="paste"
        badge={t("aw.result_recommended")}
        onChange={(executionMode) => set({ executionMode })}
      />
    </Question>
  );
}

/** When the result is pasted. */
export function PasteTimingStep({ state, set }: StepProps) {
  const { t } = useApp();
  return (
    <Question title={t("aw.paste_timing_title")} intro={t("aw.paste_timing_intro")}>
      <Options
        name="timing"
        options={timings}
        value={state.pasteTiming}
        recommended="immediate"
        badge={t("aw.timing_recommended")}
        onChange={(pasteTiming) => set({ pasteTiming })}
      />
    </Question>
  );
}

export function AdvancedStep({ state, set }: StepProps) {
  const { t } = useApp();
  return (
    <Question title={t("aw.advanced_title")} intro={t("aw.advanced_intro")}>
      <Check
        label={t("aw.advanced_auto_copy_label")}
        hint={t("aw.advanced_auto_copy_hint")}
        checked={state.autoCopyBefore}
        onChange={(autoCopyBefore) => set({ autoCopyBefore })}
      />
      <Check
        label={t("aw.advanced_auto_enter_label")}
        hint={t("aw.advanced_auto_enter_hint")}
        checked={state.autoEnter}
        onChange={(autoEnter) => set({ autoEnter })}
      />
    </Question>
  );
}
