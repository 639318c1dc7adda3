import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import english from "../../../../resources/texts/en.json";
import { AppProvider, useApp } from "../../runtime/AppProvider";
import type { ConnectionDefinition, ProviderPreset, StoredConnection } from "../../runtime/records";
import { answerStart, type FakeShell, installFakeShell } from "../../test/fakeShell";
import {
  capabilitiesForModel,
  connectionNameFor,
  modelSuggestionSections,
  withoutSecretValues,
} from "./connectionRules";
import { useConnectionEditor } from "./useConnectionEditor";

const preset = {
  provider_id: "acme",
  display_name: "Acme  AI - Cloud",
  capabilities: ["llm", "vision", "tts"],
  requires_auth: true,
  requires_endpoint: false,
  provider_class: "cloud",
  hidden: false,
  curated_models: { llm: ["chat-1", "see-2"], stt: ["hear-1"], tts: ["voice-1"] },
  model_caps: {
    "see-2": ["llm", "vision", "audio"],
    "hear-1": ["stt"],
    "voice-1": ["tts"],
    "chat-1": ["llm"],
  },
  supported_auth_methods: ["api_key"],
  child_presets: [],
  recommended_model: "chat-1",
  has_custom_config: false,
  stt_supports_prompts: true,
} as unknown as ProviderPreset;

describe("connection rules", () => {
  it("names a connection after its service and up to two capabilities", () => {
    expect(connectionNameFor(preset, ["vision", "llm"])).toBe("Acme-AI-Cloud-llm-vision");
    expect(connectionNameFor(preset, ["llm", "stt", "vision"])).toBe("Acme-AI-Cloud");
    expect(connectionNameFor({ display_name: "", provider_id: "x y" }, [])).toBe("x-y");
  });

  it("reads a model's capabilities, keeping voice models' own", () => {
    expect(capabilitiesForModel(preset, "see-2")).toEqual(["llm", "vision", "stt"]);
    expect(capabilitiesForModel(preset, "voice-1")).toEqual(["tts"]);
    expect(capabilitiesForModel(preset, "unknown")).toEqual(["llm"]);
  });

  it("groups the listed models by what they can do", () => {
    expect(modelSuggestionSections(preset, "").map((section) => [section.key, section.models])).toEqual([
      ["llm+vision+audio", ["see-2"]],
      ["stt", ["hear-1", "voice-1"]],
      ["llm", ["chat-1"]],
    ]);
    expect(modelSuggestionSections(preset, "HEAR").map((section) => section.models)).toEqual([["hear-1"]]);
  });

  it("never lets a secret field's value travel in the record", () => {
    const record = {
      custom_fields: [
        { name: "token", value: "s3cret", transport: "header", is_secret: true },
        { name: "region", value: "eu", transport: "query", is_secret: false },
      ],
    } as Pick<ConnectionDefinition, "custom_fields">;
    expect(withoutSecretValues(record).custom_fields?.map((field) => field.value)).toEqual(["", "eu"]);
  });
});

const stored: StoredConnection = {
  connection_id: "c1",
  display_name: "Mine",
  provider_id: "acme",
  capabilities: ["llm"],
  model_id: "chat-1",
  default_for: ["llm"],
  auth_method: "api_key",
  custom_fields: [{ name: "token", value: "", transport: "header", is_secret: true }],
  has_secret: true,
  has_custom_field_secrets: false,
};

describe("the connection editor", () => {
  let shell: FakeShell;
  const dialogs = { showAlert: vi.fn(), showConfirm: vi.fn() };
  const wrapper = ({ children }: { children: ReactNode }) => <AppProvider hash="">{children}</AppProvider>;

  beforeEach(() => {
    dialogs.showAlert.mockReset();
    shell = installFakeShell();
    answerStart(shell);
    shell.answer("get_connections", [stored]);
    shell.answer("get_providers", [preset]);
    shell.answer("update_connection", ({ connection }: Record<string, unknown>) => connection);
    shell.answer("save_connection_secret", null);
    shell.answer("refresh_model_catalog", {
      status: "ok",
      message: "",
      total_models: 0,
      providers_updated: 0,
    });
  });

  async function editing() {
    const view = renderHook(() => ({ editor: useConnectionEditor(dialogs), app: useApp() }), { wrapper });
    await waitFor(() => expect(view.result.current.app.state.connections).toHaveLength(1));
    await act(() => view.result.current.editor.onToggleExpand("c1"));
    return view;
  }
  const sent = () =>
    shell.callsOf("update_connection").map((call) => call.args.connection as ConnectionDefinition);

  it("sends a typed secret field only to the credential store, blank in every record", async () => {
    const view = await editing();
    const typed = [{ name: "token", value: "typed-secret", transport: "header" as const, is_secret: true }];
    act(() => {
      view.result.current.editor.markFieldSecretDirty("token");
      view.result.current.editor.onCustomFieldsChange(typed);
    });
    await act(async () => {
      view.result.current.editor.onCustomFieldSecretBlur();
    });
    await act(() => view.result.current.editor.onDone());
    expect(sent().length).toBeGreaterThan(0);
    for (const record of sent()) expect(record.custom_fields?.[0]?.value).toBe("");
    expect(shell.callsOf("save_connection_secret").map((call) => call.args.payload)).toEqual([
      { custom_field_secrets: { token: "typed-secret" } },
    ]);
  });

  it("goes back to the stored record after a refused save, so Done overwrites nothing", async () => {
    const view = await editing();
    await act(async () => {
      view.result.current.editor.setForm({ ...view.result.current.editor.latest(), display_name: "Renamed" });
      await view.result.current.editor.saveForm();
    });
    shell.refuse("update_connection", "disk full");
    await act(async () => {
      view.result.current.editor.setForm({ ...view.result.current.editor.latest(), display_name: "Lost" });
      await view.result.current.editor.saveForm();
    });
    expect(dialogs.showAlert).toHaveBeenCalledWith("error.save_conn_failed");
    expect(view.result.current.editor.form.display_name).toBe("Renamed");
  });

  it.each([
    ["the store's own reason", "keyring locked"],
    ["a reason that already carries the alert's words", "Failed to store secret: keyring locked"],
  ])("keeps the form open and says so when the key cannot be stored, given %s", async (_, reason) => {
    shell.answer("get_ui_text", english);
    const view = await editing();
    shell.refuse("save_connection_secret", reason);
    act(() => view.result.current.editor.setSecret("apiKey", "sk-new"));
    let closed = true;
    await act(async () => {
      closed = await view.result.current.editor.onDone();
    });
    expect(closed).toBe(false);
    expect(dialogs.showAlert).toHaveBeenCalledWith("Failed to store secret: keyring locked");
    expect(view.result.current.editor.expandedId).toBe("c1");
    expect(sent()).toEqual([]);
  });

  it("edits the parent as its new companion left it, so Done gives nothing back to it", async () => {
    shell.answer("get_connections", [
      { ...stored, capabilities: ["llm", "stt"], default_for: ["llm", "stt"] },
    ]);
    const view = await editing();
    const child = {
      ...stored,
      connection_id: "c1-stt",
      parent_id: "c1",
      capabilities: ["stt"],
      default_for: ["stt"],
    };
    shell.answer("create_child_connection", () => {
      shell.answer("get_connections", [stored, child]);
      return child;
    });
    await act(() => view.result.current.editor.onCreateChild("transcribe"));
    await act(() => view.result.current.editor.onDone());
    expect(sent().at(-1)).toMatchObject({ capabilities: ["llm"], default_for: ["llm"] });
  });

  it("keeps a voice model's capability when it is picked", async () => {
    const view = await editing();
    await act(async () => view.result.current.editor.onModelChange("voice-1"));
    expect(view.result.current.editor.form.capabilities).toEqual(["tts"]);
    expect(sent().at(-1)?.capabilities).toEqual(["tts"]);
  });
});
