import { useApp } from "../../runtime/AppProvider";
import type { ActionDefinition, ExecutionMode } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { FormField } from "../../widgets/FormField";
import { CompactSelect } from "../../widgets/inputs";
import { NumberInput } from "../../widgets/NumberInput";
import { ToggleSwitch } from "../../widgets/ToggleSwitch";
import { isSpeechAction } from "./actionRules";
import { Segments } from "./Segments";
import type { ActionEdit } from "./useActionRecord";

const executionModes: ExecutionMode[] = ["paste", "paste_clipboard", "clipboard"];
const pasteTriggers = ["immediate", "wait_for_enter", "wait_for_click", "wait_for_hotkey"] as const;

type ClearChoice = "__global__" | "__off__" | "__custom__";
const clearChoiceOf = (seconds: number | null | undefined): ClearChoice =>
  seconds === null || seconds === undefined ? "__global__" : seconds === 0 ? "__off__" : "__custom__";
const clearValueOf: Record<ClearChoice, number | null> = { __global__: null, __off__: 0, __custom__: 30 };

export interface TriggerSectionProps {
  action: ActionDefinition;
  edit: ActionEdit;
  enabledSwitchOff: boolean;
  onEnabledChange: (on: boolean) => void;
  onDelete: () => void;
  tour: boolean;
}

/** How a trigger run delivers its result, whether the action shows, its automatic keys, and deleting it. */
export function TriggerSection({
  action,
  edit,
  enabledSwitchOff,
  onEnabledChange,
  onDelete,
  tour,
}: TriggerSectionProps) {
  const { t } = useApp();
  const tourId = (id: string) => (tour ? id : undefined);
  const mode = action.hotkey_execution_mode ?? "paste";
  const delivers = action.mode !== "save_to_file" && action.mode !== "audio_generation";
  const clear = action.clipboard_auto_clear_seconds;
  return (
    <div className="editor-section">
      <div className="editor-toggles" data-tour-id={tourId("settings-action-toggles")}>
        <Toggle
          label={t("label.enabled")}
          checked={action.enabled}
          disabled={enabledSwitchOff}
          onChange={onEnabledChange}
        />
        <Toggle
          label={t("label.visible_on_panel")}
          hint={t("label.visible_on_panel_desc")}
          checked={!action.hidden}
          onChange={(on) => void edit({ hidden: !on })}
        />
      </div>
      {delivers && (
        <>
          <Segments
            label={t("label.hotkey_execution_mode")}
            value={executionModes.includes(mode) ? mode : null}
            segments={executionModes.map((value) => ({ value, label: t(`label.hotkey_mode_${value}`) }))}
            onChange={(value) => void edit({ hotkey_execution_mode: value })}
            tourId={tourId("settings-action-exec-mode")}
          />
          {(mode === "paste" || mode === "paste_clipboard") && (
            <div className="editor-row" data-tour-id={tourId("settings-action-paste-trigger")}>
              <FormField label={t("paste_trigger.label")} labelVariant="small">
                <CompactSelect
                  aria-label={t("paste_trigger.label")}
                  value={action.paste_trigger_mode ?? "immediate"}
                  onChange={(event) =>
                    void edit({ paste_trigger_mode: event.target.value as (typeof pasteTriggers)[number] })
                  }
                >
                  {pasteTriggers.map((value) => (
                    <option key={value} value={value}>
                      {t(`paste_trigger.${value}`)}
                    </option>
                  ))}
                </CompactSelect>
              </FormField>
            </div>
          )}
          <div className="editor-toggles" data-tour-id={tourId("settings-action-auto")}>
            {!isSpeechAction(action) && (
              <Toggle
                label={t("label.auto_copy_before")}
                hint={t("label.auto_copy_before_desc")}
                checked={action.auto_copy_before}
                onChange={(on) => void edit({ auto_copy_before: on })}
                warning={action.auto_copy_before ? t("hint.auto_copy_before") : undefined}
              />
            )}
            <Toggle
              label={t("label.auto_enter")}
              hint={t("label.auto_enter_desc")}
              checked={action.auto_enter}
              onChange={(on) => void edit({ auto_enter: on })}
            />
          </div>
          {(mode === "paste_clipboard" || mode === "clipboard") && (
            <div className="editor-row editor-row--wrap">
              <FormField
                label={t("label.clipboard_auto_clear")}
                labelVariant="small"
                labelTooltip={t("label.clipboard_auto_clear_desc")}
              >
                <span className="editor-inline">
                  <CompactSelect
                    aria-label={t("label.clipboard_auto_clear")}
                    value={clearChoiceOf(clear)}
                    onChange={(event) =>
                      void edit({
                        clipboard_auto_clear_seconds: clearValueOf[event.target.value as ClearChoice],
                      })
                    }
                  >
                    <option value="__global__">{t("label.clipboard_auto_clear_global")}</option>
                    <option value="__off__">{t("label.clipboard_auto_clear_off")}</option>
                    <option value="__custom__">{t("label.clipboard_auto_clear_custom")}</option>
                  </CompactSelect>
                  {typeof clear === "number" && clear > 0 && (
                    <>
                      <NumberInput
                        min={1}
                        max={300}
                        width="xs"
                        aria-label={t("label.clipboard_auto_clear_unit")}
                        value={clear}
                        onValue={(seconds) => edit({ clipboard_auto_clear_seconds: seconds ?? clear })}
                      />
                      <span className="ty-small">{t("label.clipboard_auto_clear_unit")}</span>
                    </>
                  )}
                </span>
              </FormField>
              {typeof clear === "number" && clear >= 1 && clear <= 4 && (
                <p className="ty-micro editor-warning">{t("label.clipboard_auto_clear_warning")}</p>
              )}
            </div>
          )}
        </>
      )}
      <div data-tour-id={tourId("settings-action-delete")}>
        <Button variant="danger" onClick={onDelete}>
          {t("label.delete_action")}
        </Button>
      </div>
    </div>
  );
}

export function Toggle({
  label,
  hint,
  checked,
  disabled,
  onChange,
  warning,
}: {
  label: string;
  hint?: string;
  checked: boolean;
  disabled?: boolean;
  onChange: (on: boolean) => void;
  warning?: string;
}) {
  return (
    <div className="editor-toggle">
      <FormField label={label} labelVariant="small" labelTooltip={hint} gap={8}>
        <ToggleSwitch checked={checked} disabled={disabled} onChange={onChange} label={label} />
      </FormField>
      {warning && <p className="ty-micro editor-warning">{warning}</p>}
    </div>
  );
}
