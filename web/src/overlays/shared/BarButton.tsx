import type { ReactNode } from "react";

/** A small button of an overlay, named by its tooltip. */
export function BarButton({
  className,
  label,
  onClick,
  disabled,
  children,
}: {
  className: string;
  label: string;
  onClick: () => void;
  disabled?: boolean;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className={className}
      title={label}
      aria-label={label}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
