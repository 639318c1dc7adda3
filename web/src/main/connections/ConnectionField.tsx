import type { ReactNode } from "react";
import { FormField } from "../../widgets/FormField";

/** One labelled row of the connection form. */
export function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="connection-form__field">
      <FormField label={label} labelVariant="small" layout="vertical" gap={4}>
        {children}
      </FormField>
    </div>
  );
}
