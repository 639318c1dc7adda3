import type { ReactNode } from "react";
import { Text, type TextColor, type TextVariant, textLook } from "./Text";
import { Tooltip } from "./Tooltip";

export interface FormFieldProps {
  label: ReactNode;
  labelVariant?: TextVariant;
  labelWeight?: number;
  labelColor?: TextColor;
  hint?: ReactNode;
  /** The id of the control that the label names. */
  htmlFor?: string;
  labelTooltip?: ReactNode;
  layout?: "horizontal" | "vertical";
  align?: "center" | "start";
  gap?: number;
  children: ReactNode;
}

/** A labelled row (or column): the label with its tooltip and hint, then the control. */
export function FormField({
  label,
  labelVariant = "body",
  labelWeight = 500,
  labelColor = "primary",
  hint,
  htmlFor,
  labelTooltip,
  layout = "horizontal",
  align = "center",
  gap = 12,
  children,
}: FormFieldProps) {
  const top = hint !== undefined || align === "start";
  const look = textLook({
    variant: labelVariant,
    weight: labelWeight,
    color: labelColor,
    className: "form-field__label",
  });
  const labelText = (
    <label htmlFor={htmlFor} className={look.className} style={look.style}>
      {label}
    </label>
  );
  return (
    <div
      className={`form-field form-field--${layout}`}
      style={{ gap, alignItems: layout === "horizontal" ? (top ? "flex-start" : "center") : undefined }}
    >
      <div className="form-field__label-part">
        {labelTooltip ? <Tooltip content={labelTooltip}>{labelText}</Tooltip> : labelText}
        {hint !== undefined && (
          <Text variant="small" as="div" className="form-field__hint">
            {hint}
          </Text>
        )}
      </div>
      <div className="form-field__control">{children}</div>
    </div>
  );
}
