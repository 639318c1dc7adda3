import { useApp } from "../../runtime/AppProvider";
import type { ActionDefinition } from "../../runtime/records";
import { FormField } from "../../widgets/FormField";
import { ChoiceSelect } from "../../widgets/inputs";
import { OverlayDurationInput } from "../shared/OverlayDurationInput";
import { overlayChoices } from "../shared/overlayChoices";
import { readableDuration } from "../shared/settingsValues";
import { Segments } from "./Segments";
import type { ActionEdit } from "./useActionRecord";

/** The floating result window of a run: when it shows, how, where and for how long. */
export function OverlaySection({
  action,
  edit,
  tour,
}: {
  action: ActionDefinition;
  edit: ActionEdit;
  tour: boolean;
}) {
  const { t } = useApp();
  const duration = action.overlay_duration_secs ?? 5;
  const choices = overlayChoices(t);
  return (
    <div className="editor-section" data-tour-id={tour ? "settings-action-overlay" : undefined}>
      <Segments
        label={t("label.overlay_mode")}
        value={action.overlay_mode ?? "button"}
        segments={choices.modes}
        onChange={(value) => void edit({ overlay_mode: value })}
      />
      <Segments
        label={t("label.overlay_display_type")}
        value={action.overlay_display_type ?? "popup"}
        segments={choices.displayTypes}
        onChange={(value) =>
          void edit({
            overlay_display_type: value,
            ...(readableDuration(value, duration) ? { overlay_duration_secs: 10 } : {}),
          })
        }
      />
      <div className="editor-row">
        <FormField label={t("label.overlay_position")} labelVariant="small">
          <ChoiceSelect
            label={t("label.overlay_position")}
            value={action.overlay_position ?? "cursor"}
            options={choices.positions}
            onChange={(value) => void edit({ overlay_position: value })}
          />
        </FormField>
      </div>
      <div className="editor-row">
        <FormField label={t("label.overlay_duration")} labelVariant="small">
          <OverlayDurationInput
            label={t("label.overlay_duration")}
            value={duration}
            onChange={(seconds) => edit({ overlay_duration_secs: seconds })}
          />
        </FormField>
      </div>
      <Segments
        label={t("label.overlay_timer_style")}
        value={action.overlay_timer_style ?? "countdown"}
        segments={choices.timerStyles}
        onChange={(value) => void edit({ overlay_timer_style: value })}
      />
    </div>
  );
}
