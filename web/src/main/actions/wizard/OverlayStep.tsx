import { useApp } from "../../../runtime/AppProvider";
import { FormField } from "../../../widgets/FormField";
import { overlayChoices } from "../../shared/overlayChoices";
import { Options, Question } from "./WizardQuestion";
import { overlays, type StepProps } from "./wizardChoices";
import type { WizardState } from "./wizardFlow";

/** Whether and how the result's overlay shows. */
export function OverlayStep({ state, set }: StepProps) {
  const { t } = useApp();
  const minimum = state.overlayDisplayType === "popup" ? 1 : 0;
  return (
    <Question title={t("aw.overlay_title")} intro={t("aw.overlay_intro")}>
      <Options
        name="overlay"
        options={overlays}
        value={state.overlayMode}
        recommended="button"
        badge={t("aw.overlay_recommended")}
        onChange={(overlayMode) => set({ overlayMode })}
      />
      <FormField labelVariant="small" layout="wide" gap={4} label={t("label.overlay_display_type")}>
        {(id) => (
          <select
            id={id}
            className="inline-input ty-small"
            value={state.overlayDisplayType}
            onChange={(event) => {
              const overlayDisplayType = event.target.value as WizardState["overlayDisplayType"];
              set({
                overlayDisplayType,
                overlayDuration: Math.max(overlayDisplayType === "popup" ? 1 : 0, state.overlayDuration),
              });
            }}
          >
            {overlayChoices(t).displayTypes.map(({ value, label }) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        )}
      </FormField>
      <FormField
        labelVariant="small"
        layout="wide"
        gap={4}
        label={t("aw.overlay_position_label")}
        hint={t("aw.overlay_position_hint")}
      >
        {(id) => (
          <select
            id={id}
            className="inline-input ty-small"
            value={state.overlayPosition}
            onChange={(event) =>
              set({ overlayPosition: event.target.value as WizardState["overlayPosition"] })
            }
          >
            {overlayChoices(t).positions.map(({ value, label }) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        )}
      </FormField>
      <label className="aw-field">
        <span className="ty-small">
          {t("aw.overlay_duration_label")}: {state.overlayDuration}s
        </span>
        <span className="ty-micro aw-hint">{t("aw.overlay_duration_hint")}</span>
        <input
          type="range"
          min={minimum}
          max={60}
          value={Math.max(minimum, state.overlayDuration)}
          onChange={(event) => set({ overlayDuration: Number(event.target.value) })}
        />
      </label>
    </Question>
  );
}
