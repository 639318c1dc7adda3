import { beforeEach, describe, expect, it } from "vitest";
import { installFakeShell } from "../test/fakeShell";
import { events } from "./bridge";
import { decodeBytes, ipc, toBase64 } from "./ipc";
import type { ActionDefinition } from "./records";

let shell: ReturnType<typeof installFakeShell>;
beforeEach(() => {
  shell = installFakeShell();
});

const action = { id: "a1", name: "Fix" } as ActionDefinition;

describe("the command client", () => {
  it("sends each command under the core's name, with its defaults filled in", async () => {
    const cases: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
      [
        "whole record, id as key",
        () => ipc.updateAction(action),
        "update_action",
        { actionId: "a1", action },
      ],
      ["no request", () => ipc.executeAction("a1"), "execute_action", { actionId: "a1", request: {} }],
      [
        "four arguments",
        () => ipc.executeQuickPrompt("Fix it", "Fix", "paste"),
        "execute_quick_prompt",
        {
          request: {
            prompt_text: "Fix it",
            label: "Fix",
            execution_mode: "paste",
            clipboard_mode: "include",
            user_text: null,
          },
        },
      ],
      [
        "audio alone",
        () => ipc.transcribeAudio(new Uint8Array([82, 73])),
        "transcribe_audio",
        {
          audioData: "Ukk=",
          target: "clipboard",
          language: "",
          outputLanguage: "",
          actionId: null,
          fromHotkey: false,
          sttConnectionId: null,
          isPromptbar: false,
        },
      ],
      [
        "share flag only",
        () => ipc.updateUserRetryPhrasesSettings({ shareEnabled: true }),
        "update_user_retry_phrases_settings",
        { shareEnabled: true },
      ],
      [
        "a cleared length",
        () => ipc.updateUserRetryPhrasesSettings({ maxResponseLength: null }),
        "update_user_retry_phrases_settings",
        { maxResponseLength: -1 },
      ],
      [
        "only the five keys",
        () => ipc.showChatOverlay({ autoMessage: "hi" }),
        "show_chat_overlay",
        {
          conversationId: null,
          autoMessage: "hi",
          durationSecs: null,
          resultChatMode: null,
          sizingText: null,
        },
      ],
      [
        "one command, three payloads",
        () => ipc.saveCustomFieldSecrets("c1", { token: "x" }),
        "save_connection_secret",
        { connectionId: "c1", payload: { custom_field_secrets: { token: "x" } } },
      ],
      [
        "nested record keeps its own keys",
        () => ipc.createChildConnection("p1", "whisper"),
        "create_child_connection",
        { parentId: "p1", request: { preset_id: "whisper" } },
      ],
      ["no arguments", () => ipc.getHealth(), "get_health", {}],
    ];
    for (const [, , command] of cases) shell.answer(command, null);
    for (const [name, call, command, args] of cases) {
      shell.calls.length = 0;
      await call();
      expect(shell.calls, name).toEqual([{ command, args }]);
    }
  });

  it("hands the core's refusal to the caller unchanged", async () => {
    shell.refuse("delete_action", "Action not found");
    await expect(ipc.deleteAction("gone")).rejects.toBe("Action not found");
    await expect(ipc.getHistory()).rejects.toBe("Unknown command: get_history");
  });
});

describe("events", () => {
  it("hears a one-time listener once, and a stopped listener no more", async () => {
    const heard: unknown[] = [];
    await events.once("chain-step", (payload) => heard.push(payload));
    const stop = await events.listen("action-executing", (payload) => heard.push(payload));
    shell.fire("chain-step", { step: 1, action_name: "A" });
    shell.fire("chain-step", { step: 2, action_name: "B" });
    shell.fire("action-executing", true);
    stop();
    shell.fire("action-executing", false);
    expect(heard).toEqual([{ step: 1, action_name: "A" }, true]);
    expect(shell.listening("chain-step")).toBe(false);
  });
});

describe("bytes for the core", () => {
  it("are packed as standard Base64 at every length of the last group", () => {
    const sample = Uint8Array.from({ length: 300 }, (_, i) => (i * 97) & 0xff);
    for (const length of [0, 1, 2, 3, 4, 5, 300]) {
      const bytes = sample.subarray(0, length);
      expect(toBase64(bytes)).toBe(btoa(String.fromCharCode(...bytes)));
      expect(Array.from(decodeBytes(toBase64(bytes)))).toEqual(Array.from(bytes));
    }
  });
});

describe("bytes from the core", () => {
  it("reads a list of byte values and Base64 alike", () => {
    for (const answer of [[82, 73, 70, 70, 0, 255], "UklGRgD/"])
      expect(Array.from(decodeBytes(answer))).toEqual([82, 73, 70, 70, 0, 255]);
  });
});
