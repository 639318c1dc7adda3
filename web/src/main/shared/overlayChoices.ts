import type { OverlayDisplayType, OverlayMode, OverlayPosition, TimerStyle } from "../../runtime/records";

type Translate = (key: string) => string;

const modes: { value: OverlayMode; key: string }[] = [
  { value: "button", key: "label.overlay_mode_off" },
  { value: "always", key: "label.overlay_mode_always" },
  { value: "hotkey_only", key: "label.overlay_mode_hotkey_only" },
];
const displayTypes: OverlayDisplayType[] = ["popup", "chat", "sidebar_chat"];
const positions: OverlayPosition[] = ["cursor", "upper_left", "upper_right", "lower_left", "lower_right"];
const timerStyles: TimerStyle[] = ["bar", "countdown"];

/** The choices of a result overlay with their labels, the same wherever an overlay is configured. */
export function overlayChoices(t: Translate) {
  return {
    modes: modes.map(({ value, key }) => ({ value, label: t(key) })),
    displayTypes: displayTypes.map((value) => ({ value, label: t(`label.overlay_display_type_${value}`) })),
    positions: positions.map((value) => ({ value, label: t(`label.overlay_position_${value}`) })),
    timerStyles: timerStyles.map((value) => ({ value, label: t(`label.overlay_timer_style_${value}`) })),
  };
}
