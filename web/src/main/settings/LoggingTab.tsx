import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import { FormField } from "../../widgets";
import { NumberRow, ToggleRow } from "../shared/controls";
import { type LoggingSection, loggingDefaults, loggingPatch } from "./dataLogging";

/** The file log: on or off, its length, the debug level, and where the file lies (empty while unknown). */
export function LoggingTab({ logging, path }: { logging: LoggingSection | undefined; path: string }) {
  const { t, updateSetting } = useApp();
  const stored = logging?.max_lines ?? 2000;

  const patch = (change: Partial<LoggingSection>) =>
    updateSetting(loggingPatch(logging, change)).catch((error) => logError("logging", error));
  const enabled = logging?.enabled ?? true;

  return (
    <div className="settings-panel" data-tour-id="settings-logging">
      <ToggleRow
        label={t("label.enable_file_logging")}
        hint={t("label.logging_desc")}
        checked={enabled}
        onChange={(on) => void patch({ enabled: on })}
      />
      {path && (
        <div className="settings-row settings-row--stacked">
          <FormField label={t("label.log_file_path")} layout="vertical" gap={4}>
            <button
              type="button"
              className="link-button ty-small own-direction"
              title={path}
              onClick={() => ipc.revealLogFile().catch(() => {})}
            >
              {path}
            </button>
          </FormField>
        </div>
      )}
      {enabled && (
        <>
          <NumberRow
            label={t("label.log_max_lines")}
            hint={t("label.logging_restart_hint")}
            stored={stored}
            min={100}
            max={99999}
            empty={loggingDefaults.max_lines}
            onCommit={(value) => patch({ max_lines: value })}
          />
          <ToggleRow
            label={t("label.debug_logging")}
            hint={t("label.debug_logging_desc")}
            checked={logging?.debug ?? false}
            onChange={(on) => void patch({ debug: on })}
          />
        </>
      )}
    </div>
  );
}
