import { useApp } from "../../runtime/AppProvider";
import type {
  ActionDefinition,
  OverlayDisplayType,
  OverlayMode,
  OverlayPosition,
  TimerStyle,
} from "../../runtime/records";
import { FormField } from "../../widgets/FormField";
import { AppInput, CompactSelect } from "../../widgets/inputs";
import { clampInt } from "../settings/settingsValues";
import { Segments } from "./Segments";
import type { ActionEdit } from "./useActionRecord";

export const overlayModes: { value: OverlayMode; key: string }[] = [
  { value: "button", key: "label.overlay_mode_off" },
  { value: "always", key: "label.overlay_mode_always" },
  { value: "hotkey_only", key: "label.overlay_mode_hotkey_only" },
];
export const displayTypes: OverlayDisplayType[] = ["popup", "chat", "sidebar_chat"];
export const overlayPositions: OverlayPosition[] = [
  "cursor",
  "upper_left",
  "upper_right",
  "lower_left",
  "lower_right",
];
const timerStyles: TimerStyle[] = ["bar", "countdown"];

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
  return (
    <div className="editor-section" data-tour-id={tour ? "settings-action-overlay" : undefined}>
      <Segments
        label={t("label.overlay_mode")}
        value={action.overlay_mode ?? "button"}
        segments={overlayModes.map(({ value, key }) => ({ value, label: t(key) }))}
        onChange={(value) => void edit({ overlay_mode: value })}
      />
      <Segments
        label={t("label.overlay_display_type")}
        value={action.overlay_display_type ?? "popup"}
        segments={displayTypes.map((value) => ({ value, label: t(`label.overlay_display_type_${value}`) }))}
        onChange={(value) =>
          void edit({
            overlay_display_type: value,
            ...(value !== "popup" && duration >= 1 && duration <= 9 ? { overlay_duration_secs: 10 } : {}),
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
            {overlayPositions.map((value) => (
              <option key={value} value={value}>
                {t(`label.overlay_position_${value}`)}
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
        segments={timerStyles.map((value) => ({ value, label: t(`label.overlay_timer_style_${value}`) }))}
        onChange={(value) => void edit({ overlay_timer_style: value })}
      />
    </div>
  );
}
