import { Button } from "../../widgets/Button";
import { Tooltip } from "../../widgets/Tooltip";

export interface Segment<V extends string> {
  value: V;
  label: string;
  tooltip?: string;
  disabled?: boolean;
}

/** A labelled row of segment buttons; a click on the active or a disabled segment does nothing. */
export function Segments<V extends string>({
  label,
  value,
  segments,
  onChange,
  tourId,
}: {
  label: string;
  value: V | null;
  segments: Segment<V>[];
  onChange: (value: V) => void;
  tourId?: string;
}) {
  return (
    <div className="editor-row" data-tour-id={tourId}>
      <span className="ty-small editor-row__label">{label}</span>
      {/* biome-ignore lint/a11y/useSemanticElements: a row of buttons, not a form group */}
      <div className="mode-toggle" role="group" aria-label={label}>
        {segments.map((segment) => {
          const button = (
            <Button
              key={segment.value}
              variant="segment"
              active={segment.value === value}
              aria-disabled={segment.disabled || undefined}
              className={segment.disabled ? "is-unavailable" : undefined}
              onClick={() => !segment.disabled && segment.value !== value && onChange(segment.value)}
            >
              {segment.label}
            </Button>
          );
          return segment.tooltip ? (
            <Tooltip key={segment.value} content={segment.tooltip}>
              {button}
            </Tooltip>
          ) : (
            button
          );
        })}
      </div>
    </div>
  );
}
