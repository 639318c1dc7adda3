import { type ReactNode, useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import type { AppSection, SettingsPatch } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { FormField } from "../../widgets/FormField";
import { AppInput, ChoiceSelect } from "../../widgets/inputs";
import { ToggleSwitch } from "../../widgets/ToggleSwitch";
import { typedDigits } from "./dataLogging";

/** Writes settings; a refusal has been shown by the store already and the control keeps the stored value. */
export function useSettingWriters() {
  const { state, updateSetting } = useApp();
  const patch = (change: SettingsPatch) =>
    updateSetting(change).then(
      () => true,
      () => false,
    );
  const patchApp = <K extends keyof AppSection>(field: K, value: AppSection[K]) => {
    const app = state.settings?.app;
    return app ? patch({ app: { ...app, [field]: value } }) : Promise.resolve(false);
  };
  return { patch, patchApp };
}

export interface Option<V extends string> {
  value: V;
  label: string;
}

export function SelectRow<V extends string>({
  label,
  hint,
  value,
  options,
  onChange,
  tourId,
  below,
}: {
  label: string;
  hint?: string;
  value: V;
  options: Option<V>[];
  onChange: (value: V) => void;
  tourId?: string;
  below?: ReactNode;
}) {
  return (
    <div className="settings-row" data-tour-id={tourId}>
      <FormField label={label} hint={hint}>
        <ChoiceSelect label={label} value={value} options={options} onChange={onChange} />
      </FormField>
      {below}
    </div>
  );
}

export function ToggleRow({
  label,
  hint,
  checked,
  onChange,
  extra,
}: {
  label: string;
  hint?: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
  extra?: ReactNode;
}) {
  return (
    <div className="settings-row">
      <FormField label={label} hint={hint}>
        <span className="settings-row__controls">
          {extra}
          <ToggleSwitch checked={checked} onChange={onChange} label={label} />
        </span>
      </FormField>
    </div>
  );
}

/**
 * A whole-number setting typed as text of at most `digits` digits. Leaving the field or pressing Enter
 * turns the text into a value with `settle` and hands it on when it differs from `stored`.
 */
export function DigitsRow({
  label,
  hint,
  stored,
  digits,
  settle,
  onCommit,
}: {
  label: string;
  hint?: string;
  stored: number;
  digits: number;
  settle: (typed: string) => number;
  onCommit: (value: number) => void;
}) {
  const [typed, setTyped] = useState(String(stored));
  useEffect(() => setTyped(String(stored)), [stored]);
  const commit = () => {
    const value = settle(typed);
    setTyped(String(value));
    if (value !== stored) onCommit(value);
  };
  return (
    <div className="settings-row">
      <FormField label={label} hint={hint}>
        <AppInput
          aria-label={label}
          inputMode="numeric"
          width="sm"
          value={typed}
          onChange={(event) => setTyped(typedDigits(event.target.value, digits))}
          onBlur={commit}
          onKeyDown={(event) => event.key === "Enter" && event.currentTarget.blur()}
        />
      </FormField>
    </div>
  );
}

export function SegmentRow<V extends string>({
  label,
  hint,
  value,
  options,
  onChange,
}: {
  label: string;
  hint?: string;
  value: V;
  options: Option<V>[];
  onChange: (value: V) => void;
}) {
  return (
    <div className="settings-row settings-row--stacked">
      <FormField label={label} hint={hint} layout="vertical" gap={6}>
        <div className="mode-toggle">
          {options.map((option) => (
            <Button
              key={option.value}
              variant="segment"
              active={option.value === value}
              onClick={() => option.value !== value && onChange(option.value)}
            >
              {option.label}
            </Button>
          ))}
        </div>
      </FormField>
    </div>
  );
}

/** A connection's option text: its name (or id) and its model. */
export function connectionOptionLabel(connection: {
  connection_id: string;
  display_name: string;
  model_id: string;
}) {
  return `${connection.display_name || connection.connection_id} (${connection.model_id})`;
}
