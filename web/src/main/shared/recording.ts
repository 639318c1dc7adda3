import type { ExecutionMode } from "../../runtime/records";

export type RecordingState = "idle" | "recording" | "paused" | "stopping" | "processing";
export type RecordingSource = "prompt" | "action";
export type RecordingTarget = ExecutionMode | "text" | "tts_generate";

/** What the views see of the one recording that may run. */
export interface Recording {
  state: RecordingState;
  source: RecordingSource | null;
  actionId: string | null;
}

export interface RecorderControls {
  recording: Recording;
  startRecording: (
    source: RecordingSource,
    target: RecordingTarget,
    cursorX?: number,
    cursorY?: number,
    actionId?: string | null,
    fromHotkey?: boolean,
  ) => Promise<void>;
  pauseRecording: () => void;
  resumeRecording: () => void;
  stopRecording: () => void;
  cancelRecording: () => void;
}
