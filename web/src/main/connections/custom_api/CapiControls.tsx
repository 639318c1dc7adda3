import { X } from "lucide-react";
import type { ReactNode } from "react";
import type { CustomApiStep } from "../../../runtime/records";
import { Button } from "../../../widgets";
import { FormField, type FormFieldProps } from "../../../widgets/FormField";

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

/** A field of a step: a small label over a control that takes the whole width. */
export function StepField(props: Omit<FormFieldProps, "labelVariant" | "labelColor" | "layout" | "gap">) {
  return <FormField labelVariant="micro" labelColor="secondary" layout="wide" gap={2} {...props} />;
}
