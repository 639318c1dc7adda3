import { useApp } from "../../runtime/AppProvider";
import type { ActionDefinition, OverlayPosition } from "../../runtime/records";
import { FormField } from "../../widgets/FormField";
import { AppInput, CompactSelect } from "../../widgets/inputs";
import { overlayChoices } from "../settings/overlayChoices";
import { clampInt, readableDuration } from "../settings/settingsValues";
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
          <CompactSelect
            aria-label={t("label.overlay_position")}
            value={action.overlay_position ?? "cursor"}
            onChange={(event) => void edit({ overlay_position: event.target.value as OverlayPosition })}
          >
            {choices.positions.map(({ value, label }) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </CompactSelect>
        </FormField>
      </div>
      <div className="editor-row">
        <FormField label={t("label.overlay_duration")} labelVariant="small">
          <AppInput
            type="number"
            min={0}
            max={999}
            width="xs"
            aria-label={t("label.overlay_duration")}
            value={String(duration)}
            onChange={(event) =>
              void edit({ overlay_duration_secs: clampInt(event.target.value, 0, 999, 0) })
            }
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
