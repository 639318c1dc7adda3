import { describe, expect, it } from "vitest";
import { librarySections, previewOf, savedUserEntries } from "../../overlays/prompt_library/libraryRules";
import type { ActionDefinition, QuickPrompt, SettingsSchema, StoredConnection } from "../../runtime/records";
import { cardFacts, tourTargets } from "./cardRules";
import { audioModeOf, candidatesFor, freePromptLabel, quickPromptsFor, runBlocked } from "./promptRules";

const qp = (id: string, type: QuickPrompt["for_content_type"], enabled = true): QuickPrompt => ({
  id,
  label: id,
  description: "",
  prompt_text: `text of ${id}`,
  is_default: true,
  enabled,
  for_content_type: type,
  left_action: "fill",
  right_action: "execute_copy",
});

const connection = (id: string, name: string, model: string, provider = "openai"): StoredConnection =>
  ({
    connection_id: id,
    display_name: name,
    provider_id: provider,
    capabilities: ["llm"],
    model_id: model,
    default_for: [],
    auth_method: "api_key",
    has_secret: true,
    has_custom_field_secrets: false,
  }) as StoredConnection;

describe("prompt bar", () => {
  it.each([
    ["exclude", false, true, true],
    ["exclude", true, false, false],
    ["forward", true, false, true],
    ["forward", false, true, false],
    ["merge", false, false, true],
    ["merge", true, false, false],
    ["include", false, true, false],
  ] as const)(
    "mode %s with text %s and usable clipboard %s is blocked: %s",
    (mode, text, usable, blocked) => {
      expect(runBlocked(mode, text, usable)).toBe(blocked);
    },
  );

  it("offers the quick prompts that fit the clipboard, and none of text's for an image", () => {
    const prompts = [qp("g", "text_general"), qp("l", "text_language"), qp("off", "text_general", false)];
    expect(quickPromptsFor(prompts, "text").map((p) => p.id)).toEqual(["l", "g"]);
    expect(quickPromptsFor(prompts, "image")).toEqual([]);
    expect(quickPromptsFor([...prompts, qp("a", "audio")], "audio").map((p) => p.id)).toEqual(["a"]);
    expect(quickPromptsFor(prompts, "files")).toEqual([]);
  });

  it("asks the built-in Instruct audio prompt to answer, not to transcribe its prompt text", () => {
    expect(audioModeOf(qp("qp-audio-instruct", "audio"))).toBe("instruct");
    expect(audioModeOf(qp("mine", "audio"))).toBe("text of mine");
  });

  it("labels a free prompt with its first 40 characters", () => {
    expect(freePromptLabel("x".repeat(45))).toBe("x".repeat(40));
  });

  it("tells alike connections apart by model and puts custom API ones last", () => {
    const list = [
      connection("c", "Mine", "", "custom_api"),
      connection("a", "Same", "m1"),
      connection("b", "Same", "m2"),
      connection("d", "Alone", "m3"),
    ];
    expect(candidatesFor(list, "llm", "cloud or local").map((c) => [c.number, c.name])).toEqual([
      [2, "Same (m1)"],
      [3, "Same (m2)"],
      [4, "Alone"],
      [1, "Mine (cloud or local)"],
    ]);
  });
});

const action = (id: string, extra: Partial<ActionDefinition>): ActionDefinition =>
  ({
    id,
    mode: "ai_transform",
    name: id,
    description: "",
    enabled: true,
    capability_requirements: [],
    ...extra,
  }) as ActionDefinition;

describe("action cards", () => {
  const context = { connections: [connection("live", "L", "m")], activeDefaults: {}, connected: true };

  it("asks for set-up when the action's own connection is gone and there is no default", () => {
    expect(cardFacts(action("a", { llm_connection_id: "deleted" }), context)).toMatchObject({
      setupRequired: true,
      disabled: true,
    });
    expect(cardFacts(action("b", { llm_connection_id: "live" }), context).setupRequired).toBe(false);
    expect(cardFacts(action("c", { mode: "static_text_paste" }), context).setupRequired).toBe(false);
  });

  it("puts the tour's targets on the first runnable text and speech cards", () => {
    const stt = { capability_requirements: [{ capability: "stt" }] } as Partial<ActionDefinition>;
    const facts = [
      action("needs", { llm_connection_id: "deleted" }),
      action("speech", { ...stt, stt_connection_id: "live" }),
      action("text", { mode: "static_text_paste" }),
    ].map((a) => cardFacts(a, context));
    expect(tourTargets(facts)).toEqual({ text: 2, speech: 1 });
  });
});

describe("prompt library", () => {
  it("cuts a preview after 80 characters", () => {
    expect(previewOf("a".repeat(80))).toBe("a".repeat(80));
    expect(previewOf("a".repeat(81))).toBe(`${"a".repeat(80)}...`);
  });

  it("lists the switched-on sections first, the others after as they stand", () => {
    const settings = {
      prompt_library_show_user_prompts: false,
      prompt_library_show_action_prompts: false,
      prompt_library_show_quick_prompts: true,
      prompt_library_show_connection_prompts: false,
    } as SettingsSchema;
    expect(librarySections(settings, [], []).map((s) => s.source)).toEqual([
      "quick",
      "user",
      "action",
      "connection",
    ]);
  });

  it("saves a form only with a label and a text, changing the entry or adding one", () => {
    const entries = [
      { id: "u1", category: "user", label: "Old", prompt_text: "old", is_default: false },
      { id: "a1", category: "action", label: "Act", prompt_text: "act", is_default: true },
    ] as const;
    expect(savedUserEntries([...entries], { id: "u1", label: " ", text: "x" })).toBeNull();
    expect(savedUserEntries([...entries], { id: "u1", label: " New ", text: " t " })).toEqual([
      { id: "u1", category: "user", label: "New", prompt_text: "t", is_default: false },
    ]);
    expect(savedUserEntries([...entries], { id: "n", label: "L", text: "T" })?.map((e) => e.id)).toEqual([
      "u1",
      "n",
    ]);
  });
});
