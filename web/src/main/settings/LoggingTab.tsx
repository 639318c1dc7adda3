import { useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import { AppInput, ToggleSwitch } from "../../widgets";
import { committedMaxLines, type LoggingSection, loggingPatch, typedMaxLines } from "./dataLogging";

/** The file log: on or off, its length, the debug level, and where the file lies. */
export function LoggingTab({ logging }: { logging: LoggingSection | undefined }) {
  const { t, updateSetting } = useApp();
  const [path, setPath] = useState("");
  const stored = logging?.max_lines ?? 2000;
  const [maxLines, setMaxLines] = useState(String(stored));
  useEffect(() => {
    ipc.getLogFilePath().then(setPath, () => {});
  }, []);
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
    <div className="logging-tab" data-tour-id="settings-logging">
      <div className="settings-row">
        <div>
          <p className="ty-body">{t("label.enable_file_logging")}</p>
          <p className="ty-small">{t("label.logging_desc")}</p>
        </div>
        <ToggleSwitch
          checked={enabled}
          label={t("label.enable_file_logging")}
          onChange={(on) => void patch({ enabled: on })}
        />
      </div>
      {path && (
        <div className="settings-row">
          <p className="ty-body">{t("label.log_file_path")}</p>
          <button
            type="button"
            className="link-button"
            title={path}
            onClick={() => ipc.revealLogFile().catch(() => {})}
          >
            {path}
          </button>
        </div>
      )}
      {enabled && (
        <>
          <div className="settings-row">
            <label className="ty-body" htmlFor="log-max-lines">
              {t("label.log_max_lines")}
            </label>
            <AppInput
              id="log-max-lines"
              inputMode="numeric"
              width="sm"
              value={maxLines}
              onChange={(event) => setMaxLines(typedMaxLines(event.target.value))}
              onBlur={commitMaxLines}
              onKeyDown={(event) => event.key === "Enter" && event.currentTarget.blur()}
            />
          </div>
          <p className="ty-small">{t("label.logging_restart_hint")}</p>
          <div className="settings-row">
            <div>
              <p className="ty-body">{t("label.debug_logging")}</p>
              <p className="ty-small">{t("label.debug_logging_desc")}</p>
            </div>
            <ToggleSwitch
              checked={logging?.debug ?? false}
              label={t("label.debug_logging")}
              onChange={(on) => void patch({ debug: on })}
            />
          </div>
        </>
      )}
    </div>
  );
}
