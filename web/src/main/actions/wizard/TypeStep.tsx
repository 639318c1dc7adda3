import { useApp } from "../../../runtime/AppProvider";
import { Question } from "./WizardQuestion";
import { wizardTypes } from "./wizardChoices";
import type { WizardState, WizardType } from "./wizardFlow";

export function TypeStep({ state, onChoose }: { state: WizardState; onChoose: (type: WizardType) => void }) {
  const { t } = useApp();
  return (
    <Question title={t("aw.type_title")}>
      <div className="aw-type-cards">
        {wizardTypes.map(({ type, key }) => (
          <button
            key={type}
            type="button"
            className={`aw-type-card${state.type === type ? " is-selected" : ""}`}
            aria-pressed={state.type === type}
            onClick={() => onChoose(type)}
          >
            <span className="ty-body aw-type-card__title">{t(`aw.type_${key}_title`)}</span>
            <span className="ty-small">{t(`aw.type_${key}_desc`)}</span>
            <span className="ty-micro aw-type-card__example">{t(`aw.type_${key}_example`)}</span>
          </button>
        ))}
      </div>
    </Question>
  );
}
