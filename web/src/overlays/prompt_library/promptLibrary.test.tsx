import { act, fireEvent, render, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { AppProvider } from "../../runtime/AppProvider";
import { answerStart, type FakeShell, installFakeShell } from "../../test/fakeShell";
import { PromptLibraryOverlayPage } from "./PromptLibraryOverlayPage";

describe("the prompt library at the cursor", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell("prompt-library-overlay");
    answerStart(shell, {
      app: { ui_scale: 1 },
      prompt_library_show_action_prompts: true,
      prompt_library_hotkey: "<ctrl>+<alt>+p",
    });
    shell.answer("get_actions", [
      { id: "fix", name: "Fix grammar", prompt: "Fix the grammar.", mode: "ai_transform", enabled: true },
    ]);
    shell.answer("get_prompt_library", [
      {
        id: "fix",
        category: "action",
        label: "Fix grammar",
        prompt_text: "Fix the grammar.",
        is_default: true,
      },
    ]);
    for (const command of ["hide_pl_overlay", "resize_pl_overlay", "set_pl_overlay_focusable", "paste_text"])
      shell.answer(command, null);
    shell.answer("set_hotkeys_suspended", null);
  });

  const mount = async () => {
    const view = render(
      <AppProvider hash="#prompt-overlay">
        <PromptLibraryOverlayPage />
      </AppProvider>,
    );
    await waitFor(() => expect(view.getByText("Fix grammar")).toBeTruthy());
    return view;
  };

  it("takes the keyboard only while its hotkey editor is open", async () => {
    const view = await mount();
    expect(view.getByText("label.pl_hotkey")).toBeTruthy();
    fireEvent.click(view.getByRole("button", { name: "label.edit" }));
    await waitFor(() => expect(shell.callsOf("set_pl_overlay_focusable")).toHaveLength(1));
    fireEvent.click(view.getByRole("button", { name: "label.cancel_edit" }));
    await waitFor(() => expect(shell.callsOf("set_pl_overlay_focusable")).toHaveLength(2));
    expect(shell.callsOf("set_pl_overlay_focusable").map((call) => call.args.focusable)).toEqual([
      true,
      false,
    ]);
    view.unmount();
  });

  it("pastes an action's prompt on a click, without running the action", async () => {
    const view = await mount();
    await act(async () => fireEvent.click(view.getByText("Fix grammar")));
    await waitFor(() => expect(shell.callsOf("paste_text")).toHaveLength(1));
    expect(shell.callsOf("paste_text")[0]?.args).toEqual({ text: "Fix the grammar." });
    const order = shell.calls.map((call) => call.command);
    expect(order.indexOf("hide_pl_overlay")).toBeLessThan(order.indexOf("paste_text"));
    expect(shell.callsOf("execute_action")).toHaveLength(0);
    view.unmount();
  });
});
