import type { ComponentProps } from "react";

export type WidthClass = "xs" | "sm" | "md" | "lg" | "xl";
export type InputVariant = "small" | "body" | "body-sm" | "mono" | "nav" | "micro";

const join = (...classes: (string | false | undefined)[]) => classes.filter(Boolean).join(" ");
const widthClass = (width?: WidthClass) => (width ? `input-w-${width}` : undefined);

export interface AppInputProps extends ComponentProps<"input"> {
  variant?: InputVariant;
  monospace?: boolean;
  width?: WidthClass;
}

function inputClass(props: Pick<AppInputProps, "variant" | "monospace" | "width" | "className">): string {
  const type = props.variant ? `ty-${props.variant}` : props.monospace ? "ty-mono" : "ty-small";
  return join("inline-input", type, widthClass(props.width), props.className);
}

/** A single-line input. Callers label it, through `FormField` or `aria-label`. */
export function AppInput({ variant, monospace, width, className, ...rest }: AppInputProps) {
  return <input {...rest} className={inputClass({ variant, monospace, width, className })} />;
}

export interface TextAreaProps extends ComponentProps<"textarea"> {
  monospace?: boolean;
}

export function TextArea({ monospace, className, ...rest }: TextAreaProps) {
  return (
    <textarea {...rest} className={join("inline-input", monospace ? "ty-mono" : "ty-body", className)} />
  );
}

export interface CompactSelectProps extends ComponentProps<"select"> {
  width?: WidthClass;
}

export function CompactSelect({ width, className, ...rest }: CompactSelectProps) {
  return <select {...rest} className={join("inline-input ty-small", widthClass(width), className)} />;
}

export interface ChoiceSelectProps<V extends string> {
  label: string;
  value: V;
  options: { value: V; label: string }[];
  onChange: (value: V) => void;
}

/** A compact select of labelled choices, named by its label for assistive technology. */
export function ChoiceSelect<V extends string>({ label, value, options, onChange }: ChoiceSelectProps<V>) {
  return (
    <CompactSelect aria-label={label} value={value} onChange={(event) => onChange(event.target.value as V)}>
      {options.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </CompactSelect>
  );
}
