import { Pause, Play, Square, X } from "lucide-react";
import { useApp } from "../../runtime/AppProvider";
import { Button } from "../../widgets/Button";
import { Tooltip } from "../../widgets/Tooltip";
import type { RecorderControls } from "../shared/recording";
import "./speech.css";

/**
 * What stands in place of the run buttons while a recording runs there: its state, and pause or resume and
 * stop; with `cancellable` also a way to drop it.
 */
export function RecordingControls({
  recorder,
  cancellable = false,
}: {
  recorder: RecorderControls;
  cancellable?: boolean;
}) {
  const { t } = useApp();
  const { state } = recorder.recording;
  if (state !== "recording" && state !== "paused")
    return (
      <span className="recording-indicator ty-micro" role="status">
        {t("label.processing")}
      </span>
    );
  const paused = state === "paused";
  const control = (label: string, onClick: () => void, icon: React.ReactNode) => (
    <Tooltip content={label}>
      <Button variant="icon" aria-label={label} onClick={onClick}>
        {icon}
      </Button>
    </Tooltip>
  );
  return (
    <span className="recording-controls">
      {cancellable && control(t("label.cancel"), recorder.cancelRecording, <X size={14} aria-hidden />)}
      {paused
        ? control(t("tooltip.mic_resume"), recorder.resumeRecording, <Play size={14} aria-hidden />)
        : control(t("tooltip.mic_pause"), recorder.pauseRecording, <Pause size={14} aria-hidden />)}
      {control(t("tooltip.mic_stop"), recorder.stopRecording, <Square size={13} aria-hidden />)}
      <span
        className={`recording-indicator ty-micro rec-anim${paused ? " rec-anim--paused" : ""}`}
        role="status"
      >
        <span className="recording-indicator__dot" aria-hidden />
        {t(paused ? "label.paused" : "label.recording")}
      </span>
    </span>
  );
}
