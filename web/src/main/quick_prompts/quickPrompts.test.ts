import { describe, expect, it } from "vitest";
import type { QuickPrompt } from "../../runtime/records";
import { contentTypePatch, movedQuickPrompts, newQuickPrompt } from "./quickPromptRules";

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
