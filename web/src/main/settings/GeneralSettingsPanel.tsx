import { useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import type { HotkeyMode, SettingsSchema, SttLanguage, WindowMode } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { FormField } from "../../widgets/FormField";
import { SelectRow, ToggleRow, useSettingWriters } from "../shared/controls";
import { type DialogServices, MainTriggerControl } from "../shared/MainTriggerControl";
import { HotkeyModeSafeguard } from "./HotkeyModeSafeguard";

const hotkeyModes: HotkeyMode[] = ["passive", "consume_native", "consume_grab"];
/** The label and hint keys of each mode; the grabbing mode reads as the alternative exclusive one. */
const modeKeyPart: Record<HotkeyMode, string> = {
  passive: "passive",
  consume_native: "consume_native",
  consume_grab: "consume_alt",
};
const windowModes: WindowMode[] = ["always_taskbar", "usually_tray", "always_tray"];

export function GeneralSettingsPanel({
  settings,
  languages,
  dialogs,
  onStartHelp,
}: {
  settings: SettingsSchema;
  languages: SttLanguage[];
  dialogs: DialogServices;
  onStartHelp?: () => void;
}) {
  const { t, refreshData } = useApp();
  const { patch, patchApp } = useSettingWriters();
  const [safeguardShown, setSafeguardShown] = useState(false);
  const app = settings.app;
  const mode = settings.hotkey_mode ?? "passive";

  const chooseMode = async (next: HotkeyMode) => {
    const saved = await patch({ hotkey_mode: next });
    if (saved && next !== "passive") setSafeguardShown(true);
  };
  const revertMode = () => {
    setSafeguardShown(false);
    void patch({ hotkey_mode: "passive" });
  };
  const chooseLanguage = async (code: string) => {
    if (await patchApp("language", code)) await refreshData();
  };
  const setAutostart = (enabled: boolean) =>
    ipc.setAutostart(enabled).then(
      () => {},
      (error) => {
        logError("set_autostart", error);
        dialogs.showAlert(t("error.autostart_failed"));
      },
    );

  return (
    <div className="settings-panel">
      <div className="settings-row" data-tour-id="settings-hotkey-chord">
        <FormField label={t("label.hotkey_table_main_trigger")} hint={t("label.main_trigger_desc")}>
          <MainTriggerControl settings={settings} dialogs={dialogs} />
        </FormField>
      </div>
      <SelectRow
        label={t("label.hotkey_mode")}
        hint={t("label.hotkey_mode_desc")}
        value={mode}
        options={hotkeyModes.map((value) => ({ value, label: t(`label.hm_${modeKeyPart[value]}`) }))}
        onChange={(value) => void chooseMode(value)}
        below={<p className="ty-small settings-row__note">{t(`label.hm_hint_${modeKeyPart[mode]}`)}</p>}
      />
      {languages.length > 1 && (
        <SelectRow
          label={t("label.language")}
          hint={t("label.language_desc")}
          value={app.language ?? "en"}
          options={languages.map((language) => ({ value: language.code, label: language.name }))}
          onChange={(code) => void chooseLanguage(code)}
        />
      )}
      <SelectRow
        label={t("label.window_mode")}
        hint={t("label.window_mode_desc")}
        value={app.window_mode ?? "always_tray"}
        options={windowModes.map((value) => ({ value, label: t(`label.wm_${value}`) }))}
        onChange={(value) => void patchApp("window_mode", value)}
        tourId="settings-window-behavior"
      />
      <div className="settings-group" data-tour-id="settings-startup">
        <ToggleRow label={t("label.autostart")} checked={app.autostart ?? true} onChange={setAutostart} />
        <ToggleRow
          label={t("updater.auto_update_label")}
          checked={app.auto_update ?? true}
          onChange={(on) => void patchApp("auto_update", on)}
        />
        {(app.auto_update ?? true) && (
          <ToggleRow
            label={t("updater.unattended_label")}
            hint={t("updater.unattended_desc")}
            checked={app.unattended_update ?? false}
            onChange={(on) => void patchApp("unattended_update", on)}
          />
        )}
      </div>
      <ToggleRow
        label={t("label.close_on_x")}
        hint={t(app.close_on_x ? "label.close_on_x_desc" : "label.close_on_x_desc_off")}
        checked={app.close_on_x ?? false}
        onChange={(on) => void patchApp("close_on_x", on)}
      />
      <ToggleRow
        label={t("label.show_help_button")}
        checked={app.show_help_button ?? true}
        onChange={(on) => void patchApp("show_help_button", on)}
        extra={
          onStartHelp && (
            <Button variant="secondary" onClick={onStartHelp}>
              {t("label.start_help")}
            </Button>
          )
        }
      />
      {safeguardShown && (
        <HotkeyModeSafeguard onKeep={() => setSafeguardShown(false)} onRevert={revertMode} />
      )}
    </div>
  );
}
