import { X } from "lucide-react";
import { cloneElement, type ReactElement, type ReactNode } from "react";
import type { CustomApiStep } from "../../../runtime/records";
import { Button } from "../../../widgets";

/** A titled group of the editor's controls. */
export function Section({ title, hint, children }: { title: string; hint?: string; children: ReactNode }) {
  return (
    <div className="capi-section">
      <div className="capi-section__title ty-micro">{title}</div>
      {hint && <p className="capi-hint ty-micro">{hint}</p>}
      {children}
    </div>
  );
}

/** A captioned control; the caption also names the control for assistive technology. */
export function Field({
  label,
  hint,
  className,
  children,
}: {
  label: string;
  hint?: string;
  className?: string;
  children: ReactElement<{ "aria-label"?: string }>;
}) {
  return (
    <div className={className ? `capi-field ${className}` : "capi-field"}>
      <span className="ty-micro capi-field__label">{label}</span>
      {cloneElement(children, { "aria-label": label })}
      {hint && <span className="capi-hint ty-micro">{hint}</span>}
    </div>
  );
}

export function RemoveButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <Button variant="icon" className="capi-remove" aria-label={label} title={label} onClick={onClick}>
      <X size={14} />
    </Button>
  );
}

/** What each section of a step is given: the step, and a way to replace it. */
export interface StepSectionProps {
  step: CustomApiStep;
  onChange: (step: CustomApiStep) => void;
}
