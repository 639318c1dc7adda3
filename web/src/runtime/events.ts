import type { ExecutionMode, WhisperStatus } from "./records";

/** What the core sends with "action-error": a bare text, or the error emitter's record. */
export type ActionErrorPayload =
  | string
  | {
      message?: string;
      key?: string;
      action_id?: string;
      category?: string;
      level?: "error" | "warning" | "success";
      bring_to_front?: boolean;
    };

export interface StartRecordingPayload {
  action_id: string;
  execution_mode?: ExecutionMode | null;
  cursor_x?: number;
  cursor_y?: number;
}

export interface ChainStepPayload {
  step: number;
  action_name: string;
}

/** The appearance that every overlay's show event carries. */
export interface OverlayAppearance {
  scale?: number;
  popup_scale?: number;
  opacity?: number;
  opacity_mode?: string;
  bg_color?: string | null;
  text_color?: string | null;
  box_color?: string | null;
}

/** One generated audio file of a preview session. */
export interface AudioTake {
  index: number;
  file_name: string;
}

export interface AudioPreviewShow extends OverlayAppearance {
  session_id?: number;
  takes: AudioTake[];
  output_format?: string;
  action_name?: string;
  generation_type?: string;
}

/**
 * Every event that crosses the bridge, with its payload. Events whose payload nobody reads carry `unknown`.
 * The overlay pages add their show events' records here as they are built.
 */
export interface EventPayloads {
  refresh: unknown;
  "history-changed": unknown;
  "clipboard-changed": unknown;
  "clipboard-secured": unknown;
  "show-window": unknown;
  "start-recording": StartRecordingPayload;
  "recording-cancel": unknown;
  "action-error": ActionErrorPayload;
  "action-executing": boolean;
  "chain-step": ChainStepPayload;
  "prompt-injection-warning": unknown;
  "prompt-library-open": unknown;
  "whisper-status": WhisperStatus;
  "whisper-download-progress": { downloaded_bytes: number; total_bytes: number; model_variant: string };
  "overlay-ready": { label?: string };
  /** From the window service with the appearance; from the main window's recorder as a bare state. */
  "overlay-state":
    | (OverlayAppearance & { state: "recording" | "processing" | "paused" })
    | "recording"
    | "paused"
    | "stopping"
    | "processing";
  "overlay-amplitude": unknown;
  "overlay-countdown": unknown;
  "overlay-cancel": unknown;
  "overlay-pause-toggle": unknown;
  "overlay-finish": unknown;
  "chat-voice-start": unknown;
  "chat-voice-stop": unknown;
  "chat-voice-state": unknown;
  "chat-voice-result": unknown;
  "chat-apply-regex": { pattern: string; replacement: string };
  "result-overlay-show": unknown;
  "chat-overlay-show": unknown;
  "pl-overlay-shown": OverlayAppearance;
  "paste-trigger-show": unknown;
  "paste-trigger-countdown": { remaining: number };
  "paste-trigger-dismiss": unknown;
  "audio-preview-show": AudioPreviewShow;
  "audio-preview-take-ready": { session_id?: number; take: AudioTake };
  "audio-preview-error": { message: string };
}

/** Events inside one window, raised by the store for the main window's views. */
export interface WindowEventPayloads {
  "hotkey-start-recording": StartRecordingPayload;
  "action-error": ActionErrorPayload;
  "navigate-home": undefined;
  "action-executing": boolean;
  "chain-step": ChainStepPayload;
  "recording-cancel": undefined;
  "tts-text-update": { actionId: string; text: string };
}

export type WindowEventName = keyof WindowEventPayloads & string;
