import { Star } from "lucide-react";
import { Tooltip } from "../../widgets/Tooltip";

/** The star that marks, and toggles, a connection as the default for one capability. */
export function DefaultStar({
  on,
  tip,
  size,
  disabled,
  onToggle,
}: {
  on: boolean;
  tip: string;
  size: number;
  disabled?: boolean;
  onToggle: () => void;
}) {
  return (
    <Tooltip content={tip}>
      <button
        type="button"
        className={`star-btn${on ? " is-on" : ""}`}
        aria-label={tip}
        aria-pressed={on}
        disabled={disabled}
        onClick={onToggle}
      >
        <Star size={size} fill={on ? "currentColor" : "none"} aria-hidden="true" />
      </button>
    </Tooltip>
  );
}
