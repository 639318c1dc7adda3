export interface ToggleSwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  /** Only the look and what assistive technology is told: the switch still toggles, and the caller decides. */
  disabled?: boolean;
  label: string;
  id?: string;
}

export function ToggleSwitch({ checked, onChange, disabled = false, label, id }: ToggleSwitchProps) {
  return (
    <label className={`toggle-switch${checked ? " is-on" : ""}${disabled ? " is-disabled" : ""}`}>
      <input
        id={id}
        type="checkbox"
        role="switch"
        className="visually-hidden"
        checked={checked}
        aria-checked={checked}
        aria-disabled={disabled || undefined}
        aria-label={label}
        onChange={(event) => onChange(event.target.checked)}
      />
      <span className="toggle-switch__track" aria-hidden="true">
        <span className="toggle-switch__thumb" />
      </span>
    </label>
  );
}
