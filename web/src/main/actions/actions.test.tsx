import { act, fireEvent, render, renderHook, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { AppProvider } from "../../runtime/AppProvider";
import type { ActionDefinition, SettingsSchema } from "../../runtime/records";
import { answerStart, type FakeShell, installFakeShell } from "../../test/fakeShell";
import {
  actionBase,
  categoryOf,
  categoryOfChange,
  chainPath,
  chainTargets,
  mergeAction,
  moveWithinCategory,
  speechKindPatch,
  typeSwitchPatch,
} from "./actionRules";
import { previewFileName } from "./fileName";
import { useActionRecord } from "./useActionRecord";
import { previewPauseMs, useRegexPreview } from "./useRegexPreview";
import { NewActionWizard } from "./wizard/NewActionWizard";
import {
  buildAction,
  initialWizardState,
  stepComplete,
  stepsFor,
  summaryText,
  withAiName,
  withStaticText,
} from "./wizard/wizardFlow";

const texts: Record<string, string> = {
  "default_name.ai_command": "AI Command",
  "default_name.text_paste": "Text Paste",
  "default_name.transform": "Transform",
  "default_name.transcribe": "Transcribe",
  "default_name.text_to_speech": "Text to Speech",
  "default_desc.text_paste": "Pastes a text",
  "default_desc.ai_command": "Asks the AI",
  "default_desc.text_to_speech": "Speaks",
  "label.new_action": "New Action",
};
const t = (key: string) => texts[key] ?? key;

const action = (id: string, change: Partial<ActionDefinition> = {}): ActionDefinition => ({
  ...actionBase("local_transform", id, ""),
  id,
  ...change,
});
const speech = { capability_requirements: [{ capability: "stt" as const, min_sequence: 1 }] };

describe("action rules", () => {
  it("sorts actions into categories, speech before mode", () => {
    const cases: [Partial<ActionDefinition>, string][] = [
      [{ mode: "ai_transform", ...speech }, "stt"],
      [{ mode: "audio_generation" }, "stt"],
      [{ mode: "ai_transform" }, "ai"],
      [{ mode: "static_text_paste" }, "text"],
      [{ mode: "save_to_file" }, "save"],
      [{ mode: "local_transform" }, "transform"],
    ];
    for (const [change, category] of cases) expect(categoryOf(action("a", change))).toBe(category);
    expect(categoryOfChange({ name: "x" })).toBeNull();
    expect(categoryOfChange(speech)).toBe("stt");
    expect(categoryOfChange({ mode: "static_text_paste" })).toBe("text");
  });

  it("walks a chain from its head, stops at a missing target and after 51 entries", () => {
    const list = [
      action("a", { chained_action_id: "b" }),
      action("b", { chained_action_id: "c" }),
      action("c"),
    ];
    for (const entry of list)
      expect(chainPath(entry, list).map((found) => found.id)).toEqual(["a", "b", "c"]);
    const broken = [action("a", { chained_action_id: "gone" })];
    expect(chainPath(broken[0] as ActionDefinition, broken).map((found) => found.id)).toEqual(["a"]);
    const long = Array.from({ length: 60 }, (_, at) => action(`n${at}`, { chained_action_id: `n${at + 1}` }));
    expect(chainPath(long[0] as ActionDefinition, long)).toHaveLength(51);
  });

  it("offers as the next action neither itself, its predecessors, a linked target nor a speech action", () => {
    const list = [
      action("a", { chained_action_id: "b" }),
      action("b", { chained_action_id: "c" }),
      action("c"),
      action("d"),
      action("s", speech),
      action("x", { chained_action_id: "d" }),
    ];
    expect(chainTargets(list[2] as ActionDefinition, list).map((found) => found.id)).toEqual(["x"]);
    // B keeps its own target, and may not link back to A.
    expect(chainTargets(list[1] as ActionDefinition, list).map((found) => found.id)).toEqual(["c", "x"]);
  });

  it("moves an action past its neighbour of the same category only", () => {
    const list = [action("t1"), action("ai", { mode: "ai_transform" }), action("t2"), action("t3")];
    expect(moveWithinCategory(list, "t2", -1)).toEqual(["t2", "ai", "t1", "t3"]);
    expect(moveWithinCategory(list, "t1", -1)).toBeNull();
    expect(moveWithinCategory(list, "ai", 1)).toBeNull();
  });

  it("gives a new type its default name only while the name is a default one, and keeps the prompt", () => {
    const named = action("a", { mode: "ai_transform", name: "My own", prompt_text: "Be brief" });
    const toText = typeSwitchPatch("text", named, null, t);
    expect(toText).toMatchObject({ mode: "static_text_paste", name: "My own", description: "Pastes a text" });
    const back = typeSwitchPatch("ai", mergeAction(named, toText), null, t);
    expect(back).toMatchObject({ name: "My own", prompt_text: "Be brief" });
    const plain = action("b", { mode: "ai_transform", name: "AI Command" });
    expect(typeSwitchPatch("text", plain, null, t).name).toBe("Text Paste");
    const sound = mergeAction(plain, speechKindPatch("text_to_speech", plain, null, t));
    expect(sound).toMatchObject({ mode: "audio_generation", name: "Text to Speech" });
    expect(sound.audio_gen_config).toMatchObject({ generation_type: "text_to_speech", num_takes: 2 });
    expect(sound.stt_config).toBeUndefined();
  });

  it("previews a file name with the cleaned values, single underscores and no edge ones", () => {
    const values = { name: "Mé ow!", sample: "File name", maxChars: 4, custom: "a/b" };
    expect(previewFileName("__{name}__", values)).toBe("M_ow");
    expect(previewFileName("{text}_{take}_{seq}_{custom}", values)).toBe("File_1_00001_a_b");
    expect(previewFileName("  ", values)).toMatch(/^File_M_ow_\d{4}-\d\d-\d\d_\d{6}$/);
  });
});

describe("the new-action wizard", () => {
  it("asks for paste timing only when the result is pasted", () => {
    expect(stepsFor(initialWizardState)).toHaveLength(8);
    expect(stepsFor({ ...initialWizardState, executionMode: "clipboard" })).toHaveLength(7);
    expect(stepsFor({ ...initialWizardState, executionMode: "overlay" })).not.toContain("paste_timing");
  });

  it("needs more than spaces to define an action", () => {
    for (const [type, field] of [
      ["ai_transform", "promptText"],
      ["static_text_paste", "staticText"],
      ["local_transform", "pattern"],
    ] as const) {
      expect(stepComplete("define", { ...initialWizardState, type, [field]: "   " })).toBe(false);
      expect(stepComplete("define", { ...initialWizardState, type, [field]: "x" })).toBe(true);
    }
  });

  it("lets an AI name write the prompt until the prompt is edited by hand", () => {
    const named = withAiName(initialWizardState, "Shout");
    expect(named.promptText).toBe("Shout\n\n{selected_text}");
    const edited = withAiName({ ...named, promptText: "Mine", promptEdited: true }, "Whisper");
    expect(edited).toMatchObject({ name: "Whisper", promptText: "Mine" });
    expect(withAiName(named, "x".repeat(501))).toBe(named);
  });

  it("names a text paste after its first line until the user names it otherwise", () => {
    const first = withStaticText(initialWizardState, `Kind regards${" ".repeat(40)}\nAda`, "desc");
    expect(first.name).toBe(`Kind regards${" ".repeat(28)}`);
    const renamed = withStaticText({ ...first, name: "Signature" }, "Best\nAda", "desc");
    expect(renamed).toMatchObject({ name: "Signature", description: "desc" });
  });

  it("builds the action it describes", () => {
    const ai = buildAction({ ...initialWizardState, promptText: "Do it" }, "New Action");
    expect(ai).toMatchObject({
      name: "New Action",
      mode: "ai_transform",
      llm_connection_id: null,
      prompt_text: "Do it",
    });
    expect(ai.capability_requirements).toEqual([{ capability: "llm", min_sequence: 1 }]);
    const regex = buildAction(
      { ...initialWizardState, type: "local_transform", pattern: "a", replacement: "b" },
      "N",
    );
    expect(regex.local_transform_config).toEqual({ type: "regex", pattern: "a", replacement: "b" });
    expect(regex.capability_requirements).toEqual([]);
    expect(summaryText({ ...initialWizardState, promptText: "y".repeat(80) })).toBe(`${"y".repeat(80)}...`);
  });
});

describe("an action card's record", () => {
  let shell: FakeShell;
  const wrapper = ({ children }: { children: ReactNode }) => <AppProvider hash="">{children}</AppProvider>;
  beforeEach(() => {
    shell = installFakeShell();
    answerStart(shell, { app: { ui_scale: 1 } } as unknown as SettingsSchema as unknown as Record<
      string,
      unknown
    >);
  });

  it("merges a quick second edit into the first and sends them in order", async () => {
    const pending: (() => void)[] = [];
    shell.answer(
      "update_action",
      ({ action: sent }: Record<string, unknown>) =>
        new Promise((resolve) => pending.push(() => resolve(sent))),
    );
    const stored = action("a", { name: "Old" });
    const view = renderHook(() => useActionRecord(stored), { wrapper });
    let first: Promise<boolean> = Promise.resolve(true);
    let second: Promise<boolean> = Promise.resolve(true);
    act(() => {
      first = view.result.current.edit({ name: "New" });
      second = view.result.current.edit({ auto_enter: true });
    });
    await waitFor(() => expect(shell.callsOf("update_action")).toHaveLength(1));
    pending.shift()?.();
    await waitFor(() => expect(shell.callsOf("update_action")).toHaveLength(2));
    pending.shift()?.();
    await act(async () => {
      await first;
      await second;
    });
    const sent = shell.callsOf("update_action").map((call) => call.args.action as ActionDefinition);
    expect(sent.map((record) => [record.name, record.auto_enter])).toEqual([
      ["New", false],
      ["New", true],
    ]);
  });
});

describe("the live regex preview", () => {
  let shell: FakeShell;
  beforeEach(() => {
    vi.useFakeTimers();
    shell = installFakeShell();
    shell.answer("preview_regex_transform", ({ pattern, testInput }: Record<string, unknown>) =>
      pattern === "(" ? Promise.reject("Regex apply failed: missing )") : String(testInput).toUpperCase(),
    );
    return () => vi.useRealTimers();
  });

  it("asks the core once per pause, answers an empty pattern itself, and shows a refusal", async () => {
    const view = renderHook(({ pattern, sample }) => useRegexPreview(pattern, "", sample), {
      initialProps: { pattern: "", sample: "abc" },
    });
    expect(view.result.current.result).toBe("abc");
    for (const pattern of ["a", "ab", "abc"]) view.rerender({ pattern, sample: "abc" });
    await act(() => vi.advanceTimersByTimeAsync(previewPauseMs));
    expect(shell.callsOf("preview_regex_transform")).toHaveLength(1);
    expect(view.result.current).toEqual({ result: "ABC", error: null });
    view.rerender({ pattern: "(", sample: "abc" });
    await act(() => vi.advanceTimersByTimeAsync(previewPauseMs));
    expect(view.result.current).toEqual({ result: "", error: "Regex apply failed: missing )" });
  });
});

describe("the new-action wizard's dialog", () => {
  it("drops the timing step for a clipboard result and creates the action once, however often it is clicked", async () => {
    const shell = installFakeShell();
    answerStart(shell);
    shell.answer("get_ui_text", { "aw.step_of": "Step {current} of {total}" });
    let created: (value: unknown) => void = () => {};
    shell.answer(
      "create_action",
      ({ action: sent }: Record<string, unknown>) =>
        new Promise((resolve) => {
          created = () => resolve(sent);
        }),
    );
    const onCreated = vi.fn();
    render(
      <AppProvider hash="">
        <NewActionWizard open onClose={() => {}} onCreated={onCreated} />
      </AppProvider>,
    );
    fireEvent.click(
      await screen.findByText("Step 1 of 8").then(() => screen.getByText("aw.type_text_title")),
    );
    fireEvent.change(screen.getByLabelText("aw.text_label"), { target: { value: "Kind regards" } });
    fireEvent.click(screen.getByText("aw.next"));
    fireEvent.click(screen.getByText("aw.result_clipboard"));
    expect(screen.getByText("Step 3 of 7")).toBeTruthy();
    for (let step = 0; step < 4; step += 1) fireEvent.click(screen.getByText("aw.next"));
    const create = screen.getByText("aw.create");
    fireEvent.click(create);
    fireEvent.click(create);
    await waitFor(() => expect(shell.callsOf("create_action")).toHaveLength(1));
    await act(async () => created(null));
    await waitFor(() => expect(onCreated).toHaveBeenCalledTimes(1));
    const sent = shell.callsOf("create_action")[0]?.args.action as ActionDefinition;
    expect(sent).toMatchObject({
      mode: "static_text_paste",
      name: "Kind regards",
      prompt_text: "Kind regards",
      hotkey_execution_mode: "clipboard",
    });
  });
});
