import { AppInput } from "../../widgets/inputs";
import { clampInt } from "./settingsValues";

/** How many seconds a result overlay stays, 0 to 999; 0 keeps it until it is closed. */
export function OverlayDurationInput({
  label,
  value,
  onChange,
}: {
  label: string;
  value: number;
  onChange: (seconds: number) => void;
}) {
  return (
    <AppInput
      type="number"
      min={0}
      max={999}
      width="xs"
      aria-label={label}
      value={String(value)}
      onChange={(event) => onChange(clampInt(event.target.value, 0, 999, 0))}
    />
  );
}
