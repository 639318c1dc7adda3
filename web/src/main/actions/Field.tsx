import { type ReactNode, useId } from "react";

/** A label over its control, with an optional hint between them. */
export function Field({
  label,
  hint,
  className = "aw-field",
  children,
}: {
  label: ReactNode;
  hint?: ReactNode;
  className?: string;
  children: (id: string) => ReactNode;
}) {
  const id = useId();
  return (
    <div className={className}>
      <label className="ty-small" htmlFor={id}>
        {label}
      </label>
      {hint && <span className="ty-micro aw-hint">{hint}</span>}
      {children(id)}
    </div>
  );
}
