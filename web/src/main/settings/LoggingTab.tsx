import { useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import { AppInput, FormField } from "../../widgets";
import { ToggleRow } from "./controls";
import { committedMaxLines, type LoggingSection, loggingPatch, typedDigits } from "./dataLogging";

/** The file log: on or off, its length, the debug level, and where the file lies (empty while unknown). */
export function LoggingTab({ logging, path }: { logging: LoggingSection | undefined; path: string }) {
  const { t, updateSetting } = useApp();
  const stored = logging?.max_lines ?? 2000;
  const [maxLines, setMaxLines] = useState(String(stored));
  useEffect(() => setMaxLines(String(stored)), [stored]);

  const patch = (change: Partial<LoggingSection>) =>
    updateSetting(loggingPatch(logging, change)).catch((error) => logError("logging", error));
  const commitMaxLines = () => {
    const value = committedMaxLines(maxLines);
    setMaxLines(String(value));
    if (value !== stored) void patch({ max_lines: value });
  };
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
              className="link-button ty-small"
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
          <div className="settings-row">
            <FormField label={t("label.log_max_lines")} hint={t("label.logging_restart_hint")}>
              <AppInput
                aria-label={t("label.log_max_lines")}
                inputMode="numeric"
                width="sm"
                value={maxLines}
                onChange={(event) => setMaxLines(typedDigits(event.target.value, 5))}
                onBlur={commitMaxLines}
                onKeyDown={(event) => event.key === "Enter" && event.currentTarget.blur()}
              />
            </FormField>
          </div>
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
