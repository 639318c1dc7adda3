import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { AppProvider } from "../../runtime/AppProvider";
import { pendingServerVariant } from "../../runtime/pendingServerVariant";
import type { ClipboardSnapshot, ConnectionDefinition, ProviderPreset } from "../../runtime/records";
import { answerStart, type FakeShell, installFakeShell } from "../../test/fakeShell";
import { SetupWizard } from "./SetupWizard";
import { keyFromClipboard, testAndSave } from "./wizardFlow";

const text = (value: string): ClipboardSnapshot => ({
  content_type: "text",
  preview: value,
  char_count: value.length,
});

describe("a key from the clipboard", () => {
  it("takes one new word that is not one of our own texts", () => {
    const own = ["Say hello"];
    expect(keyFromClipboard(text("  sk-abc123 "), null, own)).toBe("sk-abc123");
    expect(keyFromClipboard(text("sk-abc123"), "sk-abc123", own)).toBeNull();
    expect(keyFromClipboard(text("Say hello"), null, own)).toBeNull();
    expect(keyFromClipboard(text("two words"), null, own)).toBeNull();
    expect(keyFromClipboard(text("line\nbreak"), null, own)).toBeNull();
    expect(keyFromClipboard({ content_type: "image", preview: "x", char_count: 1 }, null, own)).toBeNull();
  });
});

const preset = {
  provider_id: "acme",
  display_name: "Acme",
  capabilities: ["llm"],
  requires_auth: true,
  requires_endpoint: false,
  provider_class: "cloud",
  hidden: false,
  curated_models: { llm: ["chat-1"] },
  model_caps: { "chat-1": ["llm", "vision"] },
  supported_auth_methods: ["api_key"],
  child_presets: [{ preset_id: "audio", label: "x", model_id: "hear-1" }],
  recommended_model: "chat-1",
  has_custom_config: false,
} as unknown as ProviderPreset;

describe("test and save", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
    shell.answer("create_connection", ({ connection }: Record<string, unknown>) => connection);
    shell.answer("save_connection_secret", null);
    shell.answer("delete_connection", "gone");
    shell.answer("create_child_connection", {});
  });
  const input = { preset, modelId: "", endpointUrl: "", apiKey: "sk-1", testMessage: "Hi" };

  it("creates a named connection, stores its key and its children once the test passes", async () => {
    shell.answer("test_connection", { success: true, response: "Hello" });
    const outcome = await testAndSave(input);
    expect(outcome).toEqual({ result: { success: true }, pendingId: null });
    const created = shell.callsOf("create_connection")[0]?.args.connection as ConnectionDefinition;
    expect(created).toMatchObject({
      display_name: "Acme-llm-vision",
      model_id: "chat-1",
      endpoint_url: null,
    });
    expect(shell.callsOf("save_connection_secret")[0]?.args).toEqual({
      connectionId: created.connection_id,
      payload: { secret: "sk-1" },
    });
    expect(shell.callsOf("create_child_connection")).toHaveLength(1);
  });

  it("keeps a connection whose test failed, and removes one whose commands failed", async () => {
    shell.answer("test_connection", { success: false, error: "401 Unauthorized" });
    const refused = await testAndSave(input);
    expect(refused.result).toEqual({ success: false, error: "401 Unauthorized" });
    expect(refused.pendingId).toBeTruthy();
    expect(shell.callsOf("delete_connection")).toEqual([]);

    shell.refuse("save_connection_secret", "keyring locked");
    const thrown = await testAndSave(input);
    expect(thrown).toEqual({ result: { success: false, error: "keyring locked" }, pendingId: null });
    expect(shell.callsOf("delete_connection")).toHaveLength(1);
  });
});

describe("the wizard", () => {
  let shell: FakeShell;
  let stored: ConnectionDefinition[];
  beforeEach(() => {
    shell = installFakeShell();
    answerStart(shell, { app: { language: "en" } });
    stored = [];
    shell.answer("get_providers", [preset]);
    shell.answer("get_connections", () => stored.map((connection) => ({ ...connection, has_secret: true })));
    shell.answer("create_connection", ({ connection }: Record<string, unknown>) => {
      stored.push(connection as ConnectionDefinition);
      return connection;
    });
    shell.answer("save_connection_secret", null);
    shell.answer("test_connection", { success: false, error: "401: no credits left" });
    shell.answer("delete_connection", ({ connectionId }: Record<string, unknown>) => {
      stored = stored.filter((connection) => connection.connection_id !== connectionId);
      return connectionId;
    });
    shell.answer("refresh_model_catalog", {
      status: "ok",
      message: "",
      total_models: 0,
      providers_updated: 0,
    });
    shell.answer("get_os_locale", "en");
    shell.answer("get_available_languages", [{ code: "en", name: "English" }]);
  });

  it("offers to save a failed connection only while it still exists, and a retry leaves no copies", async () => {
    const done = vi.fn();
    render(
      <AppProvider hash="">
        <SetupWizard mode="full" onCompleted={done} onDismissed={done} />
      </AppProvider>,
    );
    fireEvent.click(await screen.findByText("wizard.yes_setup"));
    fireEvent.click(await screen.findByText("wizard.whisper_skip"));
    fireEvent.click(await screen.findByText("Acme"));
    fireEvent.change(screen.getByLabelText("wizard.api_key"), { target: { value: "wrong" } });
    fireEvent.click(screen.getByText("wizard.test_and_save"));
    expect(await screen.findByText("wizard.fail_title")).toBeTruthy();
    expect(screen.getByText("no credits").tagName).toBe("B");
    await waitFor(() => expect(screen.queryByText("wizard.save_anyway")).toBeTruthy());

    // Removed elsewhere: the offer goes with it.
    stored = [];
    await act(async () => {
      shell.fire("refresh", null);
      await new Promise((resolve) => setTimeout(resolve, 400));
    });
    await waitFor(() => expect(screen.queryByText("wizard.save_anyway")).toBeNull());

    fireEvent.click(screen.getByText("wizard.try_again"));
    shell.answer("test_connection", { success: true, response: "Hello" });
    fireEvent.click(await screen.findByText("wizard.test_and_save"));
    expect(await screen.findByText("wizard.success_title")).toBeTruthy();
    expect(stored).toHaveLength(1);
  });

  it("takes the model of a local server typed in, as it offers no list to choose from", async () => {
    const local = {
      ...preset,
      provider_id: "local",
      display_name: "Local",
      provider_class: "local",
      requires_auth: false,
      requires_endpoint: true,
      default_endpoint_url: "http://localhost:11434/v1",
      curated_models: {},
      model_caps: {},
      child_presets: [],
      recommended_model: undefined,
    } as unknown as ProviderPreset;
    shell.answer("get_providers", [local]);
    shell.answer("test_connection", { success: true, response: "Hello" });
    render(
      <AppProvider hash="">
        <SetupWizard mode="full" onCompleted={vi.fn()} onDismissed={vi.fn()} />
      </AppProvider>,
    );
    fireEvent.click(await screen.findByText("wizard.yes_setup"));
    fireEvent.click(await screen.findByText("wizard.whisper_skip"));
    fireEvent.click(await screen.findByText("Local"));
    expect(screen.queryByText("wizard.back_to_list")).toBeNull();
    fireEvent.change(screen.getByLabelText("wizard.custom_model"), { target: { value: "llama3.2" } });
    fireEvent.click(screen.getByText("wizard.test_and_save"));
    expect(await screen.findByText("wizard.success_title")).toBeTruthy();
    expect(stored[0]).toMatchObject({ model_id: "llama3.2", endpoint_url: "http://localhost:11434/v1" });
  });

  it("starts the local model's download for the recommended server and goes on to the providers", async () => {
    shell.answer("whisper_get_status", { installed: false });
    shell.answer("whisper_detect_gpu", { gpu_name: "NVIDIA RTX", recommended_variant: "cuda" });
    shell.answer("whisper_download_model", () => new Promise(() => {}));
    render(
      <AppProvider hash="">
        <SetupWizard mode="full" onCompleted={vi.fn()} onDismissed={vi.fn()} />
      </AppProvider>,
    );
    fireEvent.click(await screen.findByText("wizard.yes_setup"));
    await waitFor(() => expect(shell.callsOf("whisper_detect_gpu")).toHaveLength(1));
    fireEvent.click(await screen.findByText("wizard.whisper_download"));
    expect(await screen.findByText("Acme")).toBeTruthy();
    expect(shell.callsOf("whisper_download_model").map((call) => call.args)).toEqual([
      { variant: "large_v3" },
    ]);
    expect(pendingServerVariant.take()).toBe("cuda");
  });
});
