import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { AppProvider, useApp } from "../../runtime/AppProvider";
import type { ActionDefinition, SettingsSchema } from "../../runtime/records";
import { answerStart, type FakeShell, installFakeShell } from "../../test/fakeShell";
import { SpeechOptions } from "../actions/SpeechOptions";
import type { ActionEdit } from "../actions/useActionRecord";
import {
  changeWrites,
  fallbackModelSuggestions,
  isLocalOverride,
  shownValues,
  toggleChange,
  withoutAudioOverride,
} from "../shared/AudioScopes";
import { AudioSwitcher } from "./AudioSwitcher";
import { replacePhrase } from "./PhraseListEditor";

const audio = {
  sample_rate: 24000,
  noise_suppression: true,
  echo_cancellation: false,
  auto_gain_control: true,
  stt_retry_count: 2,
  stt_unwrap_json: true,
  stt_fallback_model: null,
  stt_fallback_retry_count: 1,
  stt_filter_cjk_hallucinations: true,
};
const settings = {
  app: { ui_scale: 1 },
  audio,
  preferred_microphone_id: null,
  chat_sample_rate: 48000,
  routing_defaults: { default_stt_connection_id: "c1" },
} as unknown as SettingsSchema;

const speech = {
  id: "dictate",
  name: "Dictate",
  mode: "ai_transform",
  capability_requirements: [{ capability: "stt", min_sequence: 0 }],
  stt_config: {
    stt_languages: [{ code: "de", name: "German" }],
    selected_input_language: "de",
    stt_output_language: "",
    noise_suppression: false,
  },
} as unknown as ActionDefinition;

describe("the audio options of a scope", () => {
  it("show the scope's own values over the global ones", () => {
    const chat = shownValues({ kind: "chat" }, settings);
    expect([chat.sample_rate, chat.noise_suppression, chat.stt_retry_count]).toEqual([48000, true, 2]);
    expect(isLocalOverride({ kind: "chat" }, settings)).toBe(true);
    expect(isLocalOverride({ kind: "promptbar" }, settings)).toBe(false);
    expect(shownValues({ kind: "action", action: speech }, settings).noise_suppression).toBe(false);
  });

  it("write the global microphone alone at the root and the rest as the whole audio section", () => {
    expect(
      changeWrites({ kind: "global" }, { preferred_microphone_id: "usb", sample_rate: 32000 }, settings),
    ).toEqual([
      { patch: { preferred_microphone_id: "usb" } },
      { patch: { audio: { ...audio, sample_rate: 32000 } } },
    ]);
    expect(changeWrites({ kind: "promptbar" }, { sample_rate: 32000, stt_retry_count: 0 }, settings)).toEqual(
      [{ patch: { promptbar_sample_rate: 32000, promptbar_stt_retry_count: 0 } }],
    );
  });

  it("copy the global values in when leaving them, and clear all nine when going back", () => {
    const local = toggleChange(false, settings);
    expect(local).toMatchObject({
      sample_rate: 24000,
      noise_suppression: true,
      preferred_microphone_id: null,
    });
    expect(Object.values(toggleChange(true, settings)).every((value) => value === null)).toBe(true);
    expect(Object.keys(local)).toHaveLength(9);
  });

  it("reset an action to the global options without losing its languages", () => {
    const reset = withoutAudioOverride(speech);
    expect(reset.stt_config).toMatchObject({
      stt_languages: speech.stt_config?.stt_languages,
      noise_suppression: null,
    });
    expect(isLocalOverride({ kind: "action", action: reset }, settings)).toBe(false);
  });

  it("suggest the service's other speech models and its own fallback", () => {
    const connection = { connection_id: "c1", provider_id: "openai", model_id: "gpt-transcribe" };
    const preset = {
      provider_id: "openai",
      display_name: "OpenAI",
      curated_models: { llm: ["gpt-5.2", "gpt-audio"], stt: ["gpt-transcribe", "whisper-1"] },
      model_caps: {
        "gpt-5.2": ["llm"],
        "gpt-audio": ["llm", "audio"],
        "whisper-1": ["stt"],
        "gpt-transcribe": ["stt"],
      },
      stt_fallback_model: "whisper-1",
    };
    expect(fallbackModelSuggestions(connection as never, [preset as never])).toEqual({
      sections: [{ title: "OpenAI", models: ["gpt-audio", "whisper-1"] }],
      smartDefault: { model: "whisper-1", retryCount: 1 },
    });
  });
});

describe("the phrase lists", () => {
  it("put the old phrase back when its replacement is refused", async () => {
    const stored = new Set(["thanks for watching"]);
    const commands = {
      add: vi.fn(async (phrase: string) => {
        if (stored.has(phrase) || phrase === "taken") throw "Phrase already exists";
        stored.add(phrase);
      }),
      remove: vi.fn(async (phrase: string) => void stored.delete(phrase)),
    };
    await expect(replacePhrase(commands, "thanks for watching", "taken")).rejects.toBe(
      "Phrase already exists",
    );
    expect([...stored]).toEqual(["thanks for watching"]);
    await replacePhrase(commands, "thanks for watching", "subscribe");
    expect([...stored]).toEqual(["subscribe"]);
  });
});

describe("the audio sub-tab", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
    answerStart(shell, settings as never);
    shell.answer("get_actions", [
      { ...speech, stt_config: { ...speech.stt_config, noise_suppression: true } },
    ]);
    shell.answer("get_user_retry_phrases", {
      version: 1,
      share_enabled: false,
      max_response_length: 120,
      phrases: [],
    });
    shell.answer("patch_settings", ({ patch }: Record<string, unknown>) => ({
      ...settings,
      ...(patch as object),
    }));
    shell.answer("update_action", ({ action }: Record<string, unknown>) => action);
    shell.answer("update_user_retry_phrases_settings", {});
  });

  const mount = async () => {
    render(
      <AppProvider hash="">
        <AudioSwitcherWithSettings />
      </AppProvider>,
    );
    await screen.findByText("label.audio_scope_global");
  };

  it("marks the scopes that set their own options, and resets them all while keeping the action's languages", async () => {
    await mount();
    const tabs = screen.getAllByRole("tab").map((tab) => tab.textContent);
    expect(tabs).toEqual([
      "label.audio_scope_global",
      "label.audio_scope_chat •",
      "label.audio_scope_promptbar",
      "Dictate •",
    ]);
    fireEvent.click(screen.getByRole("tab", { name: "label.audio_scope_chat •" }));
    fireEvent.click(screen.getByText("label.audio_reset_all_to_global"));
    await waitFor(() => expect(shell.callsOf("update_action")).toHaveLength(1));
    const saved = shell.callsOf("update_action")[0]?.args.action as ActionDefinition;
    expect(saved.stt_config?.stt_languages).toEqual([{ code: "de", name: "German" }]);
    expect(saved.stt_config?.noise_suppression).toBeNull();
    const chat = shell.callsOf("patch_settings")[0]?.args.patch as Record<string, unknown>;
    expect(chat.chat_sample_rate).toBeNull();
  });

  it("keeps the stored maximum length when its field is left untouched", async () => {
    await mount();
    const field = await screen.findByLabelText("label.stt_retry_phrases_max_len");
    expect((field as HTMLInputElement).value).toBe("120");
    fireEvent.focus(field);
    fireEvent.blur(field);
    fireEvent.change(field, { target: { value: "9000" } });
    expect((field as HTMLInputElement).value).toBe("9000");
    await act(async () => {
      fireEvent.blur(field);
    });
    expect(shell.callsOf("update_user_retry_phrases_settings").map((call) => call.args)).toEqual([
      { maxResponseLength: 500 },
    ]);
  });
});

describe("the action editor's audio options", () => {
  it("are the shared form: leaving the global options copies them in and keeps the languages", async () => {
    const shell = installFakeShell();
    answerStart(shell, settings as never);
    const languagesOnly = {
      stt_languages: [{ code: "de", name: "German" }],
      selected_input_language: "de",
      stt_output_language: "",
    };
    shell.answer("get_actions", [{ ...speech, stt_config: languagesOnly }]);
    const edit = vi.fn<ActionEdit>(async () => true);
    render(
      <AppProvider hash="">
        <EditorAudio edit={edit} />
      </AppProvider>,
    );
    const useGlobal = await screen.findByRole("switch", { name: "label.use_global_audio" });
    expect(screen.queryByLabelText("label.audio_sample_rate")).toBeNull();
    fireEvent.click(useGlobal);
    expect(edit.mock.calls[0]?.[0]).toEqual({
      stt_config: {
        ...languagesOnly,
        preferred_microphone_id: null,
        sample_rate: 24000,
        noise_suppression: true,
        echo_cancellation: false,
        auto_gain_control: true,
        stt_retry_count: 2,
        stt_unwrap_json: true,
        stt_fallback_model: null,
        stt_fallback_retry_count: 1,
      },
    });
  });
});

function EditorAudio({ edit }: { edit: ActionEdit }) {
  const { state } = useApp();
  const action = state.actions[0];
  return state.settings && action ? <SpeechOptions action={action} edit={edit} /> : null;
}

function AudioSwitcherWithSettings() {
  const { state } = useApp();
  return state.settings ? <AudioSwitcher settings={state.settings} /> : null;
}
