import { useApp } from "../../runtime/AppProvider";
import type { ExecutionMode, SettingsSchema } from "../../runtime/records";
import { FormField } from "../../widgets/FormField";
import { SegmentRow, SelectRow, ToggleRow, useSettingWriters } from "../shared/controls";
import { OverlayDurationInput } from "../shared/OverlayDurationInput";
import { overlayChoices } from "../shared/overlayChoices";
import { displayTypePatch } from "../shared/settingsValues";
import { connectionOptions } from "./ChatSettingsPanel";

const executionModes: ExecutionMode[] = ["paste", "paste_clipboard", "clipboard", "overlay"];

export function PromptbarSettingsPanel({ settings }: { settings: SettingsSchema }) {
  const { t, state } = useApp();
  const { patch } = useSettingWriters();
  const routing = t("label.promptbar_default_routing");
  const duration = settings.promptbar_overlay_duration_secs ?? 20;
  const choices = overlayChoices(t);
  return (
    <div className="settings-panel" data-tour-id="settings-promptbar">
      <SegmentRow
        label={t("label.promptbar_execution_mode")}
        hint={t("label.promptbar_execution_mode_desc")}
        value={settings.promptbar_execution_mode ?? "overlay"}
        options={executionModes.map((value) => ({ value, label: t(`label.exec_mode_${value}`) }))}
        onChange={(value) => void patch({ promptbar_execution_mode: value })}
      />
      <SelectRow
        label={t("label.promptbar_llm_connection")}
        hint={t("label.promptbar_llm_connection_hint")}
        value={settings.promptbar_llm_connection_id ?? ""}
        options={connectionOptions(state.connections, "llm", routing)}
        onChange={(id) => void patch({ promptbar_llm_connection_id: id || null })}
      />
      <SelectRow
        label={t("label.promptbar_stt_connection")}
        hint={t("label.promptbar_stt_connection_hint")}
        value={settings.promptbar_stt_connection_id ?? ""}
        options={connectionOptions(state.connections, "stt", routing)}
        onChange={(id) => void patch({ promptbar_stt_connection_id: id || null })}
      />
      <SelectRow
        label={t("label.promptbar_chain")}
        value={settings.promptbar_chained_action_id ?? ""}
        options={[
          { value: "", label: t("label.promptbar_chain_none") },
          ...state.actions.map((action) => ({ value: action.id, label: action.name })),
        ]}
        onChange={(id) => void patch({ promptbar_chained_action_id: id || null })}
      />
      <ToggleRow
        label={t("label.auto_enter")}
        hint={t("label.auto_enter_desc")}
        checked={settings.promptbar_auto_enter ?? false}
        onChange={(on) => void patch({ promptbar_auto_enter: on })}
      />
      <SegmentRow
        label={t("label.overlay_mode")}
        value={settings.promptbar_overlay_mode ?? "button"}
        options={choices.modes}
        onChange={(value) => void patch({ promptbar_overlay_mode: value })}
      />
      <SegmentRow
        label={t("label.overlay_display_type")}
        value={settings.promptbar_overlay_display_type ?? "popup"}
        options={choices.displayTypes}
        onChange={(value) => void patch(displayTypePatch(value, settings.promptbar_overlay_duration_secs))}
      />
      <SelectRow
        label={t("label.overlay_position")}
        value={settings.promptbar_overlay_position ?? "cursor"}
        options={choices.positions}
        onChange={(value) => void patch({ promptbar_overlay_position: value })}
      />
      <div className="settings-row">
        <FormField label={t("label.overlay_duration")}>
          <OverlayDurationInput
            label={t("label.overlay_duration")}
            value={duration}
            onChange={(seconds) => patch({ promptbar_overlay_duration_secs: seconds })}
          />
        </FormField>
      </div>
      <SegmentRow
        label={t("label.overlay_timer_style")}
        value={settings.promptbar_overlay_timer_style ?? "countdown"}
        options={choices.timerStyles}
        onChange={(value) => void patch({ promptbar_overlay_timer_style: value })}
      />
    </div>
  );
}
