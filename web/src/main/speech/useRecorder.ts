import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { events, windowEvents } from "../../runtime/bridge";
import type { StartRecordingPayload } from "../../runtime/events";
import { ipc } from "../../runtime/ipc";
import { errorText, logError } from "../../runtime/log";
import type { ExecutionMode, WindowMode } from "../../runtime/records";
import { currentWindow } from "../../runtime/shell";
import {
  effectiveRecordingOptions,
  listMicrophones,
  type Microphone,
  recordingToWav,
  scopeValues,
} from "../shared/capture";
import type {
  RecorderControls,
  Recording,
  RecordingSource,
  RecordingState,
  RecordingTarget,
} from "../shared/recording";
import type { ToastLevel } from "../shared/shellContext";
import { silenceRms, wavRms } from "../shared/wav";
import { recordingLanguages } from "./languages";

/** A recording ends by itself after this long, and counts down its last two minutes in the overlay. */
const recordingLimitSecs = 783;
const countdownFromSecs = 120;
const meterIntervalMs = 50;
const heardLevel = 0.01;
/** The recorder still hands over sound that it holds when it is asked to stop. */
const stopSettleMs = 750;

interface Session {
  source: RecordingSource;
  target: RecordingTarget;
  actionId: string | null;
  fromHotkey: boolean;
  targetRate: number;
  stream: MediaStream;
  recorder: MediaRecorder | null;
  chunks: Blob[];
  startedAt: number;
  pausedTotal: number;
  pausedAt: number;
  heardSomething: boolean;
  meter: { context: AudioContext; timer: ReturnType<typeof setInterval> } | null;
  countdown: ReturnType<typeof setInterval> | null;
  cancelArmed: boolean;
  discard: boolean;
}

const ignore = () => {};

function releaseMicrophone(stream: MediaStream) {
  for (const track of stream.getTracks()) track.stop();
}

/** The level meter: the mean of the spectrum every 50 ms, sent to the recording overlay. Failing, it is left out. */
async function startMeter(session: Session): Promise<void> {
  try {
    const context = new AudioContext();
    await context.resume();
    const analyser = context.createAnalyser();
    analyser.fftSize = 256;
    context.createMediaStreamSource(session.stream).connect(analyser);
    const values = new Uint8Array(analyser.frequencyBinCount);
    const timer = setInterval(() => {
      analyser.getByteFrequencyData(values);
      let sum = 0;
      for (const value of values) sum += value;
      const level = values.length ? sum / values.length / 255 : 0;
      if (level > heardLevel) session.heardSomething = true;
      events.emitTo("recording-overlay", "overlay-amplitude", { level }).catch(ignore);
    }, meterIntervalMs);
    session.meter = { context, timer };
  } catch (error) {
    logError("[Recording] level meter unavailable", error);
  }
}

function stopMeter(session: Session) {
  if (!session.meter) return;
  clearInterval(session.meter.timer);
  session.meter.context.close().catch(ignore);
  session.meter = null;
}

function stopCountdown(session: Session) {
  if (session.countdown) clearInterval(session.countdown);
  session.countdown = null;
}

function disarmCancel(session: Session) {
  if (!session.cancelArmed) return;
  session.cancelArmed = false;
  ipc.setRecordingCancelActive(false).catch(ignore);
}

const sendState = (session: Session, state: "paused" | "recording" | "stopping" | "processing") => {
  if (session.source === "action") events.emit("overlay-state", state as never).catch(ignore);
};

const hideOverlay = (session: Session) => {
  if (session.source === "action")
    ipc.hideRecordingOverlay().catch((error) => logError("[Panel] failed to hide overlay", error));
};

/**
 * The main window's one microphone recording: opened for dictation into the prompt bar, for a speech
 * action from its hotkey or its card, and for the dictated text of an audio action; handed to the core
 * as WAV when it stops.
 */
export function useRecorder({
  showActionToast,
  setPromptText,
  setChainStep,
  windowMode,
  chosenLanguages,
}: {
  showActionToast: (message: string, level?: ToastLevel) => void;
  setPromptText: (text: string) => void;
  setChainStep: (step: number | null) => void;
  windowMode: WindowMode;
  chosenLanguages: Record<string, string>;
}): RecorderControls {
  const { state, t } = useApp();
  const [recording, setRecording] = useState<Recording>({ state: "idle", source: null, actionId: null });
  const session = useRef<Session | null>(null);
  const phase = useRef<RecordingState>("idle");
  const starting = useRef(false);
  const microphones = useRef<Microphone[]>([]);
  // The handlers below outlive a drawing; they read what is current through this.
  const latest = useRef({
    state,
    t,
    showActionToast,
    setPromptText,
    setChainStep,
    windowMode,
    chosenLanguages,
  });
  latest.current = { state, t, showActionToast, setPromptText, setChainStep, windowMode, chosenLanguages };

  const enter = useCallback((next: RecordingState, current: Session | null) => {
    phase.current = next;
    setRecording({
      state: next,
      source: next === "idle" ? null : (current?.source ?? null),
      actionId: next === "idle" ? null : (current?.actionId ?? null),
    });
  }, []);

  useEffect(() => {
    const refresh = () =>
      void listMicrophones().then((list) => {
        microphones.current = list;
      });
    refresh();
    navigator.mediaDevices?.addEventListener?.("devicechange", refresh);
    return () => navigator.mediaDevices?.removeEventListener?.("devicechange", refresh);
  }, []);

  const process = useCallback(
    async (current: Session) => {
      const { state, t, showActionToast, setPromptText, windowMode, chosenLanguages } = latest.current;
      enter("processing", current);
      sendState(current, "processing");
      if (current.source === "action") ipc.setOverlayProcessing().catch(ignore);
      releaseMicrophone(current.stream);
      const action = current.actionId
        ? state.actions.find((candidate) => candidate.id === current.actionId)
        : undefined;
      const languages = recordingLanguages(
        current.source === "action" ? action : undefined,
        current.actionId ? chosenLanguages[current.actionId] : undefined,
        { ...state, sttDefault: state.activeDefaults.stt },
      );
      let failure = "Transcription failed";
      try {
        const recorded = new Blob(current.chunks, { type: "audio/webm" });
        const wav = await recordingToWav(recorded, current.targetRate);
        const rms = wavRms(wav);
        console.info(
          `[Recording] ${recorded.size} bytes in ${current.chunks.length} pieces, WAV ${wav.length} bytes, ` +
            `RMS ${rms.toFixed(1)} (threshold ${silenceRms}), heard ${current.heardSomething}, ` +
            `${((wav.length - 44) / 2 / current.targetRate).toFixed(1)} s`,
        );
        if (wav.length > 44 && rms < silenceRms) {
          if (current.heardSomething)
            console.info("[Recording] Audio is silent but waveform had activity — discarding silently");
          else {
            console.warn("[Recording] Audio is silent AND waveform was flat — probable mic issue");
            showActionToast(t("error.audio.silent"), "warning");
          }
          return;
        }
        const generation = action?.audio_gen_config?.generation_type;
        if (
          action &&
          action.mode === "audio_generation" &&
          (generation === "voice_changer" || generation === "audio_isolation")
        ) {
          failure = "STS execution failed";
          await ipc.executeStsWithAudio(action.id, wav);
        } else if (current.target === "tts_generate" && action) {
          failure = "TTS voice input failed";
          const { result } = await ipc.transcribeAudio(wav, {
            target: "text",
            ...languages,
            isPromptbar: true,
          });
          if (result) {
            windowEvents.raise("tts-text-update", { actionId: action.id, text: result });
            await ipc.executeAction(action.id, { prompt: result, execution_mode: "paste" });
          }
        } else {
          const { result } = await ipc.transcribeAudio(wav, {
            target: current.target as ExecutionMode | "text",
            ...languages,
            actionId: current.actionId,
            fromHotkey: current.fromHotkey,
            isPromptbar: current.source === "prompt",
          });
          if (current.source === "prompt") setPromptText(result ?? "");
          const pasted = current.target === "paste" || current.target === "paste_clipboard";
          if (!current.fromHotkey && pasted && windowMode !== "always_taskbar")
            await currentWindow().hide().catch(ignore);
        }
      } catch (error) {
        logError(failure, error);
        showActionToast(errorText(error));
      } finally {
        hideOverlay(current);
        if (session.current === current) session.current = null;
        enter("idle", null);
      }
    },
    [enter],
  );

  const startRecording = useCallback<RecorderControls["startRecording"]>(
    async (source, target, cursorX, cursorY, actionId = null, fromHotkey = false) => {
      if (starting.current || phase.current !== "idle") return;
      starting.current = true;
      const { state, t, showActionToast, setChainStep } = latest.current;
      setChainStep(null);
      const action = actionId ? state.actions.find((candidate) => candidate.id === actionId) : undefined;
      const scope =
        source === "action" && action?.stt_config ? "action" : source === "prompt" ? "prompt" : null;
      const values = scope ? scopeValues(scope, state.settings, action) : {};
      const { constraints, sampleRate } = effectiveRecordingOptions(
        values,
        state.settings,
        microphones.current,
      );
      let current: Session | null = null;
      try {
        const stream = await navigator.mediaDevices.getUserMedia({ audio: constraints });
        current = {
          source,
          target,
          actionId,
          fromHotkey,
          targetRate: sampleRate,
          stream,
          recorder: null,
          chunks: [],
          startedAt: 0,
          pausedTotal: 0,
          pausedAt: 0,
          heardSomething: false,
          meter: null,
          countdown: null,
          cancelArmed: false,
          discard: false,
        };
        microphones.current = await listMicrophones();
        if (source === "action" && cursorX !== undefined && cursorY !== undefined) {
          await ipc
            .showRecordingOverlay(cursorX, cursorY)
            .catch((error) => logError("[Panel] overlay show failed", error));
          current.cancelArmed = true;
          ipc.setRecordingCancelActive(true).catch(ignore);
        }
        await startMeter(current);
        const recorder = new MediaRecorder(stream, { mimeType: "audio/webm", audioBitsPerSecond: 128_000 });
        const owner = current;
        recorder.ondataavailable = (event) => {
          if (event.data.size > 0) owner.chunks.push(event.data);
        };
        recorder.onstop = () => {
          if (!owner.discard) void process(owner);
        };
        recorder.start();
        current.recorder = recorder;
        current.startedAt = Date.now();
        session.current = current;
        enter("recording", current);
        current.countdown = setInterval(() => {
          const elapsed = (Date.now() - owner.startedAt - owner.pausedTotal) / 1000;
          const remaining = Math.ceil(recordingLimitSecs - elapsed);
          if (owner.source === "action" && remaining <= countdownFromSecs)
            events.emit("overlay-countdown", { remaining: Math.max(0, remaining) }).catch(ignore);
          if (remaining <= 0) {
            stopCountdown(owner);
            stopRef.current();
          }
        }, 1000);
      } catch (error) {
        logError("Failed to start recording", error);
        showActionToast(t("error.mic_access"), "warning");
        // Nothing may keep the microphone open, nor Escape bound, for a recording that never ran.
        if (current) {
          stopMeter(current);
          stopCountdown(current);
          disarmCancel(current);
          releaseMicrophone(current.stream);
          current.discard = true;
        }
        if (source === "action") ipc.hideRecordingOverlay().catch(ignore);
        session.current = null;
        enter("idle", null);
      } finally {
        starting.current = false;
      }
    },
    [enter, process],
  );

  const pauseRecording = useCallback(() => {
    const current = session.current;
    if (current?.recorder?.state !== "recording") return;
    current.recorder.pause();
    current.pausedAt = Date.now();
    enter("paused", current);
    sendState(current, "paused");
  }, [enter]);

  const resumeRecording = useCallback(() => {
    const current = session.current;
    if (current?.recorder?.state !== "paused") return;
    current.recorder.resume();
    current.pausedTotal += Date.now() - current.pausedAt;
    enter("recording", current);
    sendState(current, "recording");
  }, [enter]);

  const cancelRecording = useCallback(() => {
    const current = session.current;
    if (!current || (phase.current !== "recording" && phase.current !== "paused")) return;
    stopCountdown(current);
    current.discard = true;
    if (current.recorder && current.recorder.state !== "inactive") current.recorder.stop();
    releaseMicrophone(current.stream);
    current.chunks = [];
    stopMeter(current);
    disarmCancel(current);
    hideOverlay(current);
    session.current = null;
    enter("idle", null);
  }, [enter]);

  const stopRecording = useCallback(() => {
    const current = session.current;
    if (!current?.recorder || (phase.current !== "recording" && phase.current !== "paused")) return;
    stopCountdown(current);
    enter("stopping", current);
    disarmCancel(current);
    sendState(current, "stopping");
    setTimeout(() => {
      stopMeter(current);
      if (current.discard) return;
      if (current.recorder && current.recorder.state !== "inactive") current.recorder.stop();
    }, stopSettleMs);
  }, [enter]);
  const stopRef = useRef(stopRecording);
  stopRef.current = stopRecording;

  useEffect(() => {
    const hotkey = (payload: StartRecordingPayload | undefined) => {
      if (phase.current === "recording" || phase.current === "paused") return stopRecording();
      if (phase.current !== "idle" || !payload) return;
      const mode = payload.execution_mode;
      const target: ExecutionMode =
        mode === "overlay" || mode === "clipboard" || mode === "paste_clipboard" ? mode : "paste";
      const coordinate = (value: unknown) =>
        typeof value === "number" && Number.isFinite(value) ? value : 0;
      void startRecording(
        "action",
        target,
        coordinate(payload.cursor_x),
        coordinate(payload.cursor_y),
        payload.action_id,
        true,
      );
    };
    const stops = [
      windowEvents.listen("hotkey-start-recording", hotkey),
      windowEvents.listen("recording-cancel", cancelRecording),
    ];
    const unlistens = [
      events.listen("overlay-cancel", cancelRecording),
      events.listen("overlay-pause-toggle", () => {
        if (phase.current === "recording") pauseRecording();
        else if (phase.current === "paused") resumeRecording();
      }),
      events.listen("overlay-finish", stopRecording),
    ];
    return () => {
      for (const stop of stops) stop();
      for (const unlisten of unlistens) unlisten.then((stop) => stop(), ignore);
    };
  }, [startRecording, stopRecording, cancelRecording, pauseRecording, resumeRecording]);

  // A window torn down mid-recording lets go of the microphone and the meter.
  useEffect(
    () => () => {
      const current = session.current;
      if (!current) return;
      current.discard = true;
      stopCountdown(current);
      stopMeter(current);
      releaseMicrophone(current.stream);
    },
    [],
  );

  return useMemo(
    () => ({ recording, startRecording, pauseRecording, resumeRecording, stopRecording, cancelRecording }),
    [recording, startRecording, pauseRecording, resumeRecording, stopRecording, cancelRecording],
  );
}
