import { beforeEach, describe, expect, it } from "vitest";
import commandTable from "../../../resources/commands/commands.json";
import { installFakeShell } from "../test/fakeShell";
import { ipc, mainWindowCommands } from "./ipc";
import type { ActionDefinition, ConnectionDefinition, CustomApiConfig } from "./records";

type Spec = { name: string; arguments: { key: string; kind: string }[] };
const specs = new Map((commandTable as Spec[]).map((spec) => [spec.name, spec]));

const fits: Record<string, (value: unknown) => boolean> = {
  string: (v) => typeof v === "string",
  number: (v) => typeof v === "number" && Number.isFinite(v),
  integer: (v) => Number.isInteger(v),
  boolean: (v) => typeof v === "boolean",
  object: (v) => typeof v === "object" && v !== null && !Array.isArray(v),
  "array of strings": (v) => Array.isArray(v) && v.every((e) => typeof e === "string"),
  "array of integers": (v) => Array.isArray(v) && v.every(Number.isInteger),
  "array of objects": (v) => Array.isArray(v) && v.every((e) => typeof e === "object" && e !== null),
  // The core reads bytes packed as Base64 as well.
  "array of byte values": (v) =>
    (typeof v === "string" && /^[A-Za-z0-9+/]*={0,2}$/.test(v) && v.length % 4 === 0) ||
    (Array.isArray(v) && v.every((e) => Number.isInteger(e) && e >= 0 && e <= 255)),
};

/** Whether a value sent under a key suits the kind that the core's table names for it. */
function suits(kind: string, value: unknown): boolean {
  const nullable = kind.endsWith(" or null");
  if (nullable && (value === null || value === undefined)) return true;
  const check = fits[nullable ? kind.slice(0, -" or null".length) : kind];
  return check?.(value) === true;
}

const action = { id: "a1", name: "Fix" } as ActionDefinition;
const connection = { connection_id: "c1" } as ConnectionDefinition;
const config = { version: 1, variables: [], steps: [], result_from: "steps.0.text" } as CustomApiConfig;

/** Arguments for the methods that need some. */
const samples: { [M in keyof typeof ipc]?: Parameters<(typeof ipc)[M]> } = {
  clampMainWindowToScreen: [540, 221],
  resizePlOverlay: [300],
  setPlOverlayFocusable: [true],
  showResultOverlay: ["text", "cursor", 5],
  createConnection: [connection],
  updateConnection: ["c1", connection],
  deleteConnection: ["c1"],
  reorderConnections: [["c1"]],
  saveSecret: ["c1", "sk"],
  saveOAuthSecret: ["c1", { client_id: "id" }],
  saveCustomFieldSecrets: ["c1", { token: "t" }],
  createChildConnection: ["c1", "whisper"],
  testConnection: ["c1", "Hello"],
  unloadOllamaModel: ["c1"],
  resetConnectionTokenStats: ["c1"],
  setRoutingDefault: ["llm", null],
  updateSettings: [{ hotkey_mode: "passive" }],
  openUrl: ["https://example.com"],
  saveTextToFile: ["{}", "export.json"],
  saveHistoryEntryToFile: ["h1", true],
  updatePromptLibrary: [[]],
  createAction: [action],
  updateAction: [action],
  deleteAction: ["a1"],
  reorderActions: [["a1"]],
  updateQuickPrompts: [[]],
  addUserRetryPhrase: ["again"],
  removeUserRetryPhrase: ["again"],
  updateUserRetryPhrasesSettings: [{ shareEnabled: true, maxResponseLength: 200 }],
  addUserStripPhrase: ["sure"],
  removeUserStripPhrase: ["sure"],
  setAutostart: [true],
  executeAction: ["a1"],
  executeQuickPrompt: ["Fix it", "Fix", "overlay"],
  executeAudioQuickPrompt: ["transcribe", "Dictate", "paste"],
  executeStsWithAudio: ["a1", [0, 255]],
  pasteText: ["text"],
  previewRegexTransform: ["a", "b", "abc"],
  writeClipboard: ["text"],
  writeClipboardFiles: [["/tmp/a.txt"]],
  writeClipboardImage: ["iVBORw0KGgo="],
  transcribeAudio: [[82, 73, 70, 70]],
  rerunAudioFromHistory: ["h1", "transcribe"],
  showRecordingOverlay: [10, 20],
  setRecordingCancelActive: [true],
  setHotkeysSuspended: [false],
  importCustomApiConfig: ["{}", "json"],
  validateCustomApiConfig: [config],
  serializeCustomApiConfig: [config, "yaml"],
  debugCustomApiConfig: [config, { text: "hi" }],
  fetchTemplate: ["https://example.com/t.json"],
  installUpdate: ["https://example.com/setup.exe", false],
  getChatConversation: ["k1"],
  createChatConversation: ["c1"],
  deleteChatConversation: ["k1"],
  updateChatConversationMeta: ["k1", "Title", null, null],
  sendChatMessage: ["k1", "Hello"],
  prepareChatAttachment: ["/tmp/a.txt"],
  transcribeChatAudio: ["UklGRg=="],
  convertPopupToChat: ["result", "input", "c1"],
  fetchTtsVoices: ["c1"],
  audioPreviewApplySelection: [[0, 2]],
  readAudioPreviewFile: [1],
  whisperDownloadModel: ["small"],
  whisperInstallComplete: ["cpu"],
  whisperDownloadServer: ["cuda"],
};

let shell: ReturnType<typeof installFakeShell>;
beforeEach(() => {
  shell = installFakeShell();
  for (const name of specs.keys()) shell.answer(name, null);
});

/** Calls every method once and gives the commands that went out. */
async function sendAll(client: Record<string, (...args: never[]) => Promise<unknown>>, given = samples) {
  const sent: { method: string; command: string; args: Record<string, unknown> }[] = [];
  for (const [method, call] of Object.entries(client)) {
    const args = (given as Record<string, unknown[] | undefined>)[method] ?? [];
    expect(args.length >= call.length, `${method} needs sample arguments`).toBe(true);
    shell.calls.length = 0;
    await (call as (...a: unknown[]) => Promise<unknown>)(...args);
    expect(shell.calls, method).toHaveLength(1);
    const [call0] = shell.calls;
    if (call0) sent.push({ method, ...call0 });
  }
  return sent;
}

describe("the command client against the core's command table", () => {
  it("sends only commands the core has, with the keys and kinds it decodes", async () => {
    const sent = [
      ...(await sendAll(ipc)),
      ...(await sendAll(mainWindowCommands, {
        setWindowMode: ["always_tray"],
        setCloseOnX: [true],
      } as never)),
    ];
    for (const { method, command, args } of sent) {
      const spec = specs.get(command);
      expect(spec, `${method} sends ${command}`).toBeDefined();
      if (!spec) continue;
      const known = new Map(spec.arguments.map((a) => [a.key, a.kind]));
      for (const key of Object.keys(args)) expect(known.has(key), `${command} takes no "${key}"`).toBe(true);
      for (const [key, kind] of known)
        expect(
          suits(kind, args[key]),
          `${command}.${key} should be ${kind}, is ${JSON.stringify(args[key])}`,
        ).toBe(true);
    }
    // Every command but the one that the core only calls itself is reachable from the pages.
    const reached = new Set(sent.map((s) => s.command));
    expect([...specs.keys()].filter((name) => !reached.has(name))).toEqual(["show_pl_overlay_at"]);
  });
});
