import { type ReactNode, useId } from "react";
import { Text, type TextColor, type TextVariant, textLook } from "./Text";
import { Tooltip } from "./Tooltip";

export interface FormFieldProps {
  label: ReactNode;
  labelVariant?: TextVariant;
  labelWeight?: number;
  labelColor?: TextColor;
  hint?: ReactNode;
  /** The id of the control that the label names; a control drawn by a function gets one of its own. */
  htmlFor?: string;
  labelTooltip?: ReactNode;
  /**
   * Label and control side by side, the label over the control, or ("wide") the label over a control that
   * takes the whole width, as long texts and lists need.
   */
  layout?: "horizontal" | "vertical" | "wide";
  align?: "center" | "start";
  gap?: number;
  className?: string;
  /** The control, or a function that draws it with the id that the label names. */
  children: ReactNode | ((id: string) => ReactNode);
}

/** The one labelled row (or column) of every form: the label with its tooltip and hint, then the control. */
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
  className,
  children,
}: FormFieldProps) {
  const ownId = useId();
  const controlId = typeof children === "function" ? (htmlFor ?? ownId) : htmlFor;
  const top = hint !== undefined || align === "start";
  const look = textLook({
    variant: labelVariant,
    weight: labelWeight,
    color: labelColor,
    className: "form-field__label",
  });
  const labelText = (
    <label htmlFor={controlId} className={look.className} style={look.style}>
      {label}
    </label>
  );
  const stacked = layout !== "horizontal";
  return (
    <div
      className={`form-field form-field--${layout}${stacked && layout !== "vertical" ? " form-field--vertical" : ""}${className ? ` ${className}` : ""}`}
      style={{ gap, alignItems: layout === "horizontal" ? (top ? "flex-start" : "center") : undefined }}
    >
      <div className="form-field__label-part">
        {labelTooltip ? <Tooltip content={labelTooltip}>{labelText}</Tooltip> : labelText}
        {hint !== undefined && (
          <Text variant={labelVariant === "micro" ? "micro" : "small"} as="div" className="form-field__hint">
            {hint}
          </Text>
        )}
      </div>
      <div className="form-field__control">
        {typeof children === "function" ? children(controlId as string) : children}
      </div>
    </div>
  );
}
