import { act, fireEvent } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ActionDefinition, SettingsSchema } from "../../runtime/records";
import { answerStart, type FakeShell, installFakeShell } from "../../test/fakeShell";
import { renderMainWindow } from "../../test/mainWindow";
import { effectiveRecordingOptions, recordingToWav } from "../shared/capture";
import { encodeWav, wavRms } from "../shared/wav";
import { pickInput, toggleOutput } from "./cardSpeech";
import { recordingLanguages } from "./languages";

vi.mock("../shared/capture", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../shared/capture")>()),
  recordingToWav: vi.fn(),
}));

describe("the WAV of a recording", () => {
  it("has the plain 44-byte header of mono 16-bit PCM at its rate", () => {
    const wav = encodeWav(new Float32Array([0, 1, -1, 0.5, -0.5, 2, -2]), 16000);
    const view = new DataView(wav.buffer);
    const text = (at: number) => String.fromCharCode(...wav.subarray(at, at + 4));
    expect([text(0), text(8), text(12), text(36)]).toEqual(["RIFF", "WAVE", "fmt ", "data"]);
    expect(wav.length).toBe(44 + 14);
    expect([view.getUint32(4, true), view.getUint32(16, true), view.getUint16(20, true)]).toEqual([
      50, 16, 1,
    ]);
    expect([view.getUint16(22, true), view.getUint32(24, true), view.getUint32(28, true)]).toEqual([
      1, 16000, 32000,
    ]);
    expect([view.getUint16(32, true), view.getUint16(34, true), view.getUint32(40, true)]).toEqual([
      2, 16, 14,
    ]);
    // Clamped, scaled apart for each sign, and cut towards zero.
    const samples = Array.from({ length: 7 }, (_, i) => view.getInt16(44 + i * 2, true));
    expect(samples).toEqual([0, 32767, -32768, 16383, -16384, 32767, -32768]);
  });

  it("measures its loudness over the samples only", () => {
    expect(wavRms(encodeWav(new Float32Array(0), 16000))).toBe(0);
    expect(wavRms(encodeWav(new Float32Array(100).fill(0.001), 16000))).toBeLessThan(50);
    expect(wavRms(encodeWav(new Float32Array([0.5, -0.5]), 16000))).toBeCloseTo(16383.5, 0);
  });
});

const settings = {
  app: { ui_scale: 1, window_mode: "always_tray" },
  audio: { sample_rate: 24000, noise_suppression: true, echo_cancellation: false, auto_gain_control: false },
  preferred_microphone_id: "usb",
  stt_languages: [{ code: "de", name: "German" }],
  stt_output_language: "en",
  routing_defaults: { default_stt_connection_id: "cloud" },
} as unknown as SettingsSchema;

describe("the options a recording opens the microphone with", () => {
  it("takes the scope's values over the audio section's, and a microphone only while it is plugged in", () => {
    const plugged = [{ deviceId: "usb", label: "USB" }];
    expect(
      effectiveRecordingOptions({ sample_rate: 48000, auto_gain_control: true }, settings, plugged),
    ).toEqual({
      constraints: {
        noiseSuppression: true,
        echoCancellation: false,
        autoGainControl: true,
        deviceId: { exact: "usb" },
      },
      sampleRate: 48000,
    });
    const unplugged = effectiveRecordingOptions({}, settings, []);
    expect(unplugged.constraints.deviceId).toBeUndefined();
    expect(unplugged.sampleRate).toBe(24000);
    expect(effectiveRecordingOptions({}, null, [])).toEqual({
      constraints: { noiseSuppression: false, echoCancellation: false, autoGainControl: true },
      sampleRate: 16000,
    });
  });
});

const speechAction = {
  id: "dictate",
  name: "Dictate",
  mode: "ai_transform",
  enabled: true,
  capability_requirements: [{ capability: "stt", min_sequence: 0 }],
  stt_config: {
    stt_languages: [
      { code: "en", name: "English" },
      { code: "de", name: "German" },
      { code: "fr", name: "French" },
    ],
    selected_input_language: "en",
    stt_output_language: "de",
  },
} as unknown as ActionDefinition;

describe("the languages a transcription asks for", () => {
  const connections = [
    { connection_id: "cloud", provider_id: "openai" },
    { connection_id: "local", provider_id: "localai" },
  ] as never;
  const providers = [
    { provider_id: "openai", provider_class: "cloud" },
    { provider_id: "localai", provider_class: "local" },
  ] as never;
  const context = { settings, connections, providers, sttDefault: "cloud" };

  it.each([
    ["the card's pick and the action's output", speechAction, "fr", { language: "fr", outputLanguage: "de" }],
    ["no output where it is the spoken one", speechAction, "de", { language: "de", outputLanguage: "" }],
    ["'all' lets the service tell", speechAction, "all", { language: "", outputLanguage: "de" }],
    [
      "nothing to write for a local recogniser",
      { ...speechAction, stt_connection_id: "local" },
      undefined,
      { language: "en", outputLanguage: "" },
    ],
    ["the settings for the prompt bar", undefined, undefined, { language: "de", outputLanguage: "en" }],
  ])("%s", (_, action, chosen, expected) => {
    expect(recordingLanguages(action as ActionDefinition | undefined, chosen, context)).toEqual(expected);
  });
});

describe("a card's language chips", () => {
  it("pick the spoken language, and never one that is also the written one", () => {
    expect(pickInput(speechAction, "de").stt_config).toMatchObject({
      selected_input_language: "de",
      stt_output_language: "",
    });
  });

  it("make the spoken language the written one in one save, speaking the next one instead", () => {
    const change = toggleOutput(speechAction, "en", "en");
    expect(change.input).toBe("de");
    expect(change.action.stt_config).toMatchObject({
      selected_input_language: "de",
      stt_output_language: "en",
    });
    expect(toggleOutput(speechAction, "de", "en").action.stt_config?.stt_output_language).toBe("");
  });
});

describe("the main window's recorder", () => {
  let shell: FakeShell;
  let track: { stop: ReturnType<typeof vi.fn> };
  let recorderFails: boolean;

  class FakeRecorder {
    state = "inactive";
    ondataavailable: ((event: { data: Blob }) => void) | null = null;
    onstop: (() => void) | null = null;
    constructor() {
      if (recorderFails) throw new Error("no encoder");
    }
    start() {
      this.state = "recording";
    }
    pause() {
      this.state = "paused";
    }
    resume() {
      this.state = "recording";
    }
    stop() {
      this.state = "inactive";
      this.ondataavailable?.({ data: new Blob(["sound"]) });
      setTimeout(() => this.onstop?.(), 0);
    }
  }

  beforeEach(() => {
    vi.useFakeTimers();
    recorderFails = false;
    track = { stop: vi.fn() };
    Object.defineProperty(navigator, "mediaDevices", {
      configurable: true,
      value: {
        getUserMedia: vi.fn(async () => ({ getTracks: () => [track] })),
        enumerateDevices: async () => [],
        addEventListener: () => {},
        removeEventListener: () => {},
      },
    });
    vi.stubGlobal("MediaRecorder", FakeRecorder);
    vi.mocked(recordingToWav).mockResolvedValue(encodeWav(new Float32Array(1600).fill(0.3), 16000));
    shell = installFakeShell();
    answerStart(shell, { ...settings, promptbar_clipboard_mode: "merge" });
    shell.answer("get_actions", [speechAction]);
    shell.answer("get_connections", [
      {
        connection_id: "cloud",
        display_name: "Cloud",
        provider_id: "openai",
        capabilities: ["stt"],
        model_id: "m",
      },
    ]);
    for (const command of [
      "close_splash",
      "check_config_status",
      "set_window_mode",
      "set_close_on_x",
      "clamp_main_window_to_screen",
      "show_recording_overlay",
      "hide_recording_overlay",
      "set_overlay_processing",
      "set_recording_cancel_active",
    ])
      shell.answer(command, null);
    shell.answer("transcribe_audio", { result: "spoken words" });
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  const mount = async () => {
    const view = renderMainWindow();
    await act(() => vi.advanceTimersByTimeAsync(50));
    return view;
  };
  const hotkey = () =>
    act(async () => {
      shell.fire("start-recording", { action_id: "dictate", execution_mode: "paste", cursor_x: 10 });
      await vi.advanceTimersByTimeAsync(10);
    });
  const armed = () => shell.callsOf("set_recording_cancel_active").map((call) => call.args.active);

  it("starts on the hotkey, stops on the next press, and hands the WAV over for pasting", async () => {
    const view = await mount();
    await hotkey();
    expect(shell.callsOf("show_recording_overlay").map((call) => call.args)).toEqual([
      { cursorX: 10, cursorY: 0 },
    ]);
    expect(armed()).toEqual([true]);
    await hotkey();
    await act(() => vi.advanceTimersByTimeAsync(800));
    const [call] = shell.callsOf("transcribe_audio");
    expect(call?.args).toMatchObject({
      target: "paste",
      language: "en",
      outputLanguage: "de",
      actionId: "dictate",
      fromHotkey: true,
      isPromptbar: false,
    });
    expect(atob(call?.args.audioData as string).slice(0, 4)).toBe("RIFF");
    expect(armed()).toEqual([true, false]);
    expect(track.stop).toHaveBeenCalled();
    expect(shell.callsOf("hide_recording_overlay")).toHaveLength(1);
    view.unmount();
  });

  it("lets go of the microphone and of Escape when the recorder cannot start", async () => {
    recorderFails = true;
    const view = await mount();
    await hotkey();
    expect(track.stop).toHaveBeenCalled();
    expect(armed()).toEqual([true, false]);
    expect(shell.callsOf("hide_recording_overlay")).toHaveLength(1);
    expect(view.getByRole("alert").textContent).toBe("error.mic_access");
    // Idle again: the next press records.
    recorderFails = false;
    await hotkey();
    expect(shell.callsOf("show_recording_overlay")).toHaveLength(2);
    view.unmount();
  });

  it("stops by itself at its length limit, counting its last two minutes down to the overlay", async () => {
    const remaining: number[] = [];
    await window.shell.listen("overlay-countdown", (payload) =>
      remaining.push((payload as { remaining: number }).remaining),
    );
    const view = await mount();
    await hotkey();
    await act(() => vi.advanceTimersByTimeAsync(782_000));
    expect(shell.callsOf("transcribe_audio")).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(1000 + 800));
    expect(remaining[0]).toBe(120);
    expect(remaining.at(-1)).toBe(0);
    expect(remaining).toHaveLength(121);
    expect(shell.callsOf("transcribe_audio")).toHaveLength(1);
    view.unmount();
  });

  it("drops a silent recording and says that the microphone may not hear", async () => {
    vi.mocked(recordingToWav).mockResolvedValue(encodeWav(new Float32Array(1600), 16000));
    const view = await mount();
    await hotkey();
    await hotkey();
    await act(() => vi.advanceTimersByTimeAsync(800));
    expect(shell.callsOf("transcribe_audio")).toHaveLength(0);
    expect(view.getByRole("alert").textContent).toBe("error.audio.silent");
    view.unmount();
  });

  it("puts a prompt-bar dictation in place of the typed prompt", async () => {
    const view = await mount();
    const input = view.getByRole("textbox", { name: "placeholder.prompt_input" }) as HTMLTextAreaElement;
    fireEvent.change(input, { target: { value: "typed before" } });
    await act(async () => {
      fireEvent.click(view.getByRole("button", { name: "tooltip.mic_start" }));
      await vi.advanceTimersByTimeAsync(10);
    });
    expect(view.getByText("label.recording")).toBeTruthy();
    fireEvent.click(view.getByRole("button", { name: "tooltip.mic_stop" }));
    await act(() => vi.advanceTimersByTimeAsync(800));
    expect(shell.callsOf("transcribe_audio")[0]?.args).toMatchObject({
      target: "text",
      actionId: null,
      isPromptbar: true,
    });
    expect(input.value).toBe("spoken words");
    expect(shell.callsOf("show_recording_overlay")).toHaveLength(0);
    view.unmount();
  });

  it("lets go of the microphone and tells the chat when its recorder cannot start", async () => {
    recorderFails = true;
    const heard: unknown[] = [];
    for (const event of ["chat-voice-result", "chat-voice-state"])
      await window.shell.listen(event, (payload) => heard.push(payload));
    const view = await mount();
    await act(async () => {
      shell.fire("chat-voice-start", { language: "", stt_connection_id: "cloud" });
      await vi.advanceTimersByTimeAsync(10);
    });
    expect(track.stop).toHaveBeenCalled();
    expect(heard).toEqual([{ error: "chat.error_mic_access" }, { state: "idle" }]);
    view.unmount();
  });

  it("fills an audio card's text with the dictation and generates from it", async () => {
    shell.answer("get_actions", [
      {
        id: "speak",
        name: "Speak",
        mode: "audio_generation",
        enabled: true,
        capability_requirements: [{ capability: "tts", min_sequence: 0 }],
        audio_gen_config: { generation_type: "tts" },
      },
    ]);
    shell.answer("get_connections", [
      {
        connection_id: "cloud",
        display_name: "Cloud",
        provider_id: "openai",
        capabilities: ["stt", "tts"],
        model_id: "m",
      },
    ]);
    shell.answer("execute_action", { result: "" });
    const view = await mount();
    await act(async () => {
      fireEvent.click(view.getByRole("button", { name: "tooltip.tts_speak" }));
      await vi.advanceTimersByTimeAsync(10);
    });
    fireEvent.click(view.getByRole("button", { name: "tooltip.mic_stop" }));
    await act(() => vi.advanceTimersByTimeAsync(800));
    expect(shell.callsOf("transcribe_audio")[0]?.args).toMatchObject({ target: "text", actionId: null });
    expect(shell.callsOf("execute_action").map((call) => call.args)).toEqual([
      { actionId: "speak", request: { prompt: "spoken words", execution_mode: "paste" } },
    ]);
    expect((view.getByRole("textbox", { name: "placeholder.tts_input" }) as HTMLInputElement).value).toBe(
      "spoken words",
    );
    view.unmount();
  });
});
