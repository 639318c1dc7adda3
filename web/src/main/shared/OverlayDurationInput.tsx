import { NumberInput } from "../../widgets/NumberInput";

/** How many seconds a result overlay stays, 0 to 999; 0 keeps it until it is closed. */
export function OverlayDurationInput({
  label,
  value,
  onChange,
}: {
  label: string;
  value: number;
  onChange: (seconds: number) => unknown;
}) {
  return (
    <NumberInput
      min={0}
      max={999}
      width="xs"
      aria-label={label}
      value={value}
      onValue={(seconds) => onChange(seconds ?? 0)}
    />
  );
}
