import type { ActionDefinition, SettingsSchema } from "../../runtime/records";
import { encodeWav } from "./wav";

export interface Microphone {
  deviceId: string;
  label: string;
}

/** The five values of a scope that decide how the microphone records; null or absent follow the settings. */
export interface RecordingValues {
  preferred_microphone_id?: string | null;
  sample_rate?: number | null;
  noise_suppression?: boolean | null;
  echo_cancellation?: boolean | null;
  auto_gain_control?: boolean | null;
}

export type RecordingScope = "action" | "prompt" | "chat";

const defaultSampleRate = 16000;

/** The audio inputs, each with a label even where the system gives none. An enumeration that fails is empty. */
export async function listMicrophones(): Promise<Microphone[]> {
  try {
    const devices = await navigator.mediaDevices.enumerateDevices();
    return devices
      .filter((device) => device.kind === "audioinput")
      .map((device, index) => ({
        deviceId: device.deviceId,
        label: device.label || `Microphone ${index + 1}`,
      }));
  } catch {
    return [];
  }
}

/** A scope's own recording values: an action's speech options, or the prompt bar's or the chat's settings. */
export function scopeValues(
  scope: RecordingScope,
  settings: SettingsSchema | null,
  action?: ActionDefinition,
): RecordingValues {
  if (scope === "action") return action?.stt_config ?? {};
  if (!settings) return {};
  const prefix = scope === "prompt" ? "promptbar" : "chat";
  return {
    preferred_microphone_id: settings[`${prefix}_preferred_microphone_id`],
    sample_rate: settings[`${prefix}_sample_rate`],
    noise_suppression: settings[`${prefix}_noise_suppression`],
    echo_cancellation: settings[`${prefix}_echo_cancellation`],
    auto_gain_control: settings[`${prefix}_auto_gain_control`],
  };
}

/**
 * The capture constraints and the WAV's rate for a scope. A preferred microphone that is not plugged in is
 * passed over for the system's default, while the setting keeps it.
 */
export function effectiveRecordingOptions(
  values: RecordingValues,
  settings: SettingsSchema | null,
  microphones: Microphone[],
): { constraints: MediaTrackConstraints; sampleRate: number } {
  const audio = settings?.audio;
  const wanted = values.preferred_microphone_id ?? settings?.preferred_microphone_id ?? null;
  const constraints: MediaTrackConstraints = {
    noiseSuppression: values.noise_suppression ?? audio?.noise_suppression ?? false,
    echoCancellation: values.echo_cancellation ?? audio?.echo_cancellation ?? false,
    autoGainControl: values.auto_gain_control ?? audio?.auto_gain_control ?? true,
  };
  if (wanted && microphones.some((microphone) => microphone.deviceId === wanted))
    constraints.deviceId = { exact: wanted };
  return { constraints, sampleRate: values.sample_rate ?? audio?.sample_rate ?? defaultSampleRate };
}

/**
 * A recording as mono WAV at `targetRate`. Decoded at the audio system's own rate, then mixed down and
 * resampled offline unless the rates already agree.
 */
export async function recordingToWav(recording: Blob, targetRate: number): Promise<Uint8Array> {
  const context = new AudioContext();
  try {
    const decoded = await context.decodeAudioData(await recording.arrayBuffer());
    let audio = decoded;
    if (targetRate && targetRate !== decoded.sampleRate) {
      const offline = new OfflineAudioContext(1, Math.ceil(decoded.duration * targetRate), targetRate);
      const source = offline.createBufferSource();
      source.buffer = decoded;
      source.connect(offline.destination);
      source.start();
      audio = await offline.startRendering();
    }
    return encodeWav(audio.getChannelData(0), audio.sampleRate);
  } finally {
    await context.close().catch(() => {});
  }
}
