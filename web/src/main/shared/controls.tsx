import type { ReactNode } from "react";
import { useApp } from "../../runtime/AppProvider";
import type { AppSection, SettingsPatch } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { FormField } from "../../widgets/FormField";
import { ChoiceSelect } from "../../widgets/inputs";
import { NumberInput } from "../../widgets/NumberInput";
import { ToggleSwitch } from "../../widgets/ToggleSwitch";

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

/** A whole-number setting from `min` to `max`; a field left empty stands for `empty`. */
export function NumberRow({
  label,
  hint,
  stored,
  min,
  max,
  empty,
  onCommit,
}: {
  label: string;
  hint?: string;
  stored: number;
  min: number;
  max: number;
  empty: number;
  onCommit: (value: number) => unknown;
}) {
  return (
    <div className="settings-row">
      <FormField label={label} hint={hint}>
        <NumberInput
          aria-label={label}
          width="sm"
          min={min}
          max={max}
          empty={empty}
          value={stored}
          onValue={(value) => onCommit(value ?? empty)}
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
