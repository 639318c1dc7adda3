import type { ReactNode } from "react";
import { useApp } from "../../../runtime/AppProvider";

/** One question of the wizard, with its title and an optional intro. */
export function Question({
  title,
  intro,
  children,
}: {
  title: string;
  intro?: ReactNode;
  children: ReactNode;
}) {
  return (
    <section className="aw-question">
      <h4 className="ty-body">{title}</h4>
      {intro && <p className="ty-small aw-intro">{intro}</p>}
      {children}
    </section>
  );
}

/** A choice of one answer, with the recommended one marked. */
export function Options<V extends string>({
  name,
  options,
  value,
  recommended,
  badge,
  onChange,
}: {
  name: string;
  options: readonly { value: V; label: string; hint: string }[];
  value: V;
  recommended: V;
  badge: string;
  onChange: (value: V) => void;
}) {
  const { t } = useApp();
  return (
    <div className="aw-options" role="radiogroup">
      {options.map((option) => (
        <label key={option.value} className={`aw-option${option.value === value ? " is-selected" : ""}`}>
          <input
            type="radio"
            name={`aw-${name}`}
            checked={option.value === value}
            onChange={() => onChange(option.value)}
          />
          <span className="aw-option__text">
            <span className="ty-body-sm">
              {t(option.label)}
              {option.value === recommended && <span className="aw-badge ty-micro">{badge}</span>}
            </span>
            <span className="ty-micro aw-hint">{t(option.hint)}</span>
          </span>
        </label>
      ))}
    </div>
  );
}

export function Check({
  label,
  hint,
  checked,
  onChange,
}: {
  label: string;
  hint: string;
  checked: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <label className="aw-check">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      <span>
        <span className="ty-body-sm">{label}</span>
        <span className="ty-micro aw-hint">{hint}</span>
      </span>
    </label>
  );
}
