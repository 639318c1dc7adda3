import { act, fireEvent, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { AppProvider } from "../../runtime/AppProvider";
import { answerStart, installFakeShell } from "../../test/fakeShell";
import { HistoryView } from "./HistoryView";

const base = {
  timestamp: 1_800_000_000,
  duration: 0.25,
  input_preview: "in",
  input_full: "input whole",
  output_preview: "out",
  output_full: "output whole",
  model_id: "m",
  entry_type: "",
  rerun_count: 0,
};
const entries = [
  {
    ...base,
    id: "c3",
    action_id: "a",
    action_name: "Polish",
    status: "success",
    chain_id: "k",
    chain_step_index: 2,
    total_tokens: 5,
    prompt_tokens: 2,
    completion_tokens: 3,
    connection_name: "Work",
    is_local: false,
  },
  {
    ...base,
    id: "c2",
    action_id: "a",
    action_name: "Polish",
    status: "success (chain step)",
    chain_id: "k",
    chain_step_index: 1,
  },
  {
    ...base,
    id: "c1",
    action_id: "a",
    action_name: "Polish",
    status: "success (chain step)",
    chain_id: "k",
    chain_step_index: 0,
  },
  {
    ...base,
    id: "d1",
    action_id: "__audio__",
    action_name: "Dictation",
    status: "success",
    duration: 2,
    audio_base64: "UklGRg==",
  },
];

async function mount(speech?: { connection: Record<string, unknown>; provider: Record<string, unknown> }) {
  const shell = installFakeShell("main");
  answerStart(shell, {
    app: { ui_scale: 1, default_save_folder: null },
    history: { enabled: true, max_entries: 25, clipboard_history_enabled: true },
    routing_defaults: { default_stt_connection_id: "stt" },
    repaste_hotkey: "<ctrl>+<alt>+v",
  });
  shell.answer("get_history", entries);
  if (speech) {
    shell.answer("get_connections", [speech.connection]);
    shell.answer("get_providers", [speech.provider]);
  }
  for (const command of ["write_clipboard", "rerun_audio_from_history"]) shell.answer(command, null);
  shell.answer("save_history_entry_to_file", true);
  const view = render(
    <AppProvider>
      <HistoryView dialogs={{ showAlert: () => {}, showConfirm: () => {} }} />
    </AppProvider>,
  );
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
  return { shell, view };
}

describe("the history view", () => {
  it("lists runs as one group per chain, and dictations with their recording", async () => {
    const { view } = await mount();
    const cards = Array.from(view.container.querySelectorAll(".history-card"));
    expect(cards).toHaveLength(4);
    expect(cards[0]?.className).toContain("chain-to-below");
    expect(cards[1]?.className).toContain("chain-from-above");
    expect(cards[1]?.className).toContain("chain-to-below");
    expect(cards[2]?.className).not.toContain("chain-to-below");
    expect(cards[0]?.textContent).toContain("label.chain_final");
    expect(cards[2]?.textContent).toContain("label.chain_step 1");
    expect(cards[0]?.querySelector(".history-meta")?.textContent).toMatch(
      /250label\.unit_ms · ☁︎ · Work \(m\) · 2\+3=5 label\.unit_tok$/,
    );
    expect(cards[3]?.querySelector("audio")).not.toBeNull();
    expect(cards[0]?.querySelector("button[title='label.rerun']")).toBeNull();
  });

  it("copies the whole text, saves and runs a dictation again", async () => {
    const { shell, view } = await mount();
    const cards = view.container.querySelectorAll(".history-card");
    await act(async () => {
      fireEvent.click(cards[0]?.querySelector(".history-output") as Element);
    });
    expect(shell.callsOf("write_clipboard")[0]?.args).toEqual({ text: "output whole" });

    await act(async () => {
      fireEvent.click(cards[0]?.querySelector(".history-save button") as Element);
    });
    expect(shell.callsOf("save_history_entry_to_file")[0]?.args).toEqual({ entryId: "c3", useDialog: true });
    expect(cards[0]?.textContent).toContain("label.file_saved");
    expect(cards[0]?.textContent).not.toContain("label.quick_save");

    await act(async () => {
      fireEvent.click(cards[3]?.querySelector("button[title='label.rerun']") as Element);
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(shell.callsOf("rerun_audio_from_history")[0]?.args).toEqual({
      entryId: "d1",
      audioMode: "transcribe",
    });
  });

  it("offers to run a recording again as an instruction only where the speech model hears audio", async () => {
    const hearing = (hears: boolean) => ({
      connection: { connection_id: "stt", provider_id: "p", model_id: "m", capabilities: ["stt"] },
      provider: { provider_id: "p", model_caps: { m: hears ? ["llm", "audio"] : ["stt"] } },
    });
    const deaf = await mount(hearing(false));
    expect(deaf.view.queryByText("label.audio_mode_instruct")).toBeNull();
    deaf.view.unmount();

    const { shell, view } = await mount(hearing(true));
    // The repaste trigger is edited here too.
    expect(view.container.querySelector(".history-repaste .trigger-control")?.textContent).toMatch(/V/);
    await act(async () => {
      fireEvent.click(view.getByText("label.audio_mode_instruct"));
    });
    await act(async () => {
      fireEvent.click(view.container.querySelector("button[title='label.rerun']") as Element);
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(shell.callsOf("rerun_audio_from_history")[0]?.args).toEqual({
      entryId: "d1",
      audioMode: "instruct",
    });
  });
});
