import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { AppProvider, useApp } from "../../runtime/AppProvider";
import type { QuickPrompt } from "../../runtime/records";
import { answerStart, installFakeShell } from "../../test/fakeShell";
import { contentTypePatch, movedQuickPrompts, newQuickPrompt } from "./quickPromptRules";
import { useQuickPromptList } from "./useQuickPromptList";

const t = (key: string) => `text of ${key}`;
const prompt = (id: string, type: QuickPrompt["for_content_type"], text = ""): QuickPrompt => ({
  ...newQuickPrompt(type, t),
  id,
  prompt_text: text || t("template.text_general_prompt"),
});

describe("quick prompt rules", () => {
  it("starts a new audio prompt from the image template", () => {
    expect(newQuickPrompt("audio", t)).toMatchObject({
      prompt_text: "text of template.image_prompt",
      for_content_type: "audio",
      left_action: "fill",
      right_action: "execute_copy",
      enabled: true,
    });
  });

  it("gives a moved prompt the new type's template only while it holds a template", () => {
    expect(contentTypePatch(prompt("a", "text_general"), "text_language", t)).toEqual({
      for_content_type: "text_language",
      prompt_text: "text of template.language_prompt",
    });
    expect(contentTypePatch(prompt("b", "text_general", "Mine"), "image", t)).toEqual({
      for_content_type: "image",
    });
  });

  it("swaps a prompt with its neighbour of the same type, others keeping their places", () => {
    const list = [
      prompt("i1", "image"),
      prompt("t1", "text_general"),
      prompt("i2", "image"),
      prompt("t2", "text_general"),
    ];
    expect(movedQuickPrompts(list, "t1", -1)).toBeNull();
    expect(movedQuickPrompts(list, "t2", -1)?.map((entry) => entry.id)).toEqual(["i1", "t2", "i2", "t1"]);
  });
});

describe("the quick-prompt list", () => {
  it("starts a quick second edit from the list the first sent, and sends them in order", async () => {
    const shell = installFakeShell();
    answerStart(shell);
    const stored = [prompt("a", "text_general"), prompt("b", "text_general")];
    shell.answer("get_quick_prompts", stored);
    const answers: (() => void)[] = [];
    shell.answer(
      "update_quick_prompts",
      () => new Promise<null>((resolve) => answers.push(() => resolve(null))),
    );
    const wrapper = ({ children }: { children: ReactNode }) => <AppProvider hash="">{children}</AppProvider>;
    const view = renderHook(() => ({ list: useQuickPromptList(vi.fn()), app: useApp() }), { wrapper });
    await waitFor(() => expect(view.result.current.app.state.quickPrompts).toHaveLength(2));
    const relabel = (id: string, label: string) => {
      const { list } = view.result.current;
      return list.save(list.current().map((entry) => (entry.id === id ? { ...entry, label } : entry)));
    };
    let edits: Promise<boolean>[] = [];
    act(() => {
      edits = [relabel("a", "First"), relabel("b", "Second")];
    });
    await waitFor(() => expect(shell.callsOf("update_quick_prompts")).toHaveLength(1));
    answers.shift()?.();
    await waitFor(() => expect(shell.callsOf("update_quick_prompts")).toHaveLength(2));
    answers.shift()?.();
    await act(async () => {
      await Promise.all(edits);
    });
    const last = shell.callsOf("update_quick_prompts")[1]?.args.prompts as QuickPrompt[];
    expect(last.map((entry) => entry.label)).toEqual(["First", "Second"]);
  });
});
