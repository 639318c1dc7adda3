import type { QuickPrompt } from "../../runtime/records";

export type ContentType = QuickPrompt["for_content_type"];
export const contentTypes: ContentType[] = ["text_general", "image", "text_language", "audio"];

const templateKeyOf: Record<ContentType, string> = {
  text_language: "template.language_prompt",
  text_general: "template.text_general_prompt",
  image: "template.image_prompt",
  audio: "template.image_prompt",
};

export function newQuickPrompt(type: ContentType, t: (key: string) => string): QuickPrompt {
  return {
    id: crypto.randomUUID(),
    label: t("label.new_quick_prompt"),
    description: "",
    prompt_text: t(templateKeyOf[type]),
    is_default: false,
    enabled: true,
    for_content_type: type,
    left_action: "fill",
    right_action: "execute_copy",
  };
}

/** A new content type; a prompt still blank or holding a template takes the new type's template. */
export function contentTypePatch(
  prompt: QuickPrompt,
  type: ContentType,
  t: (key: string) => string,
): Partial<QuickPrompt> {
  const templates = Object.values(templateKeyOf).map(t);
  const isTemplate = !prompt.prompt_text.trim() || templates.includes(prompt.prompt_text);
  return isTemplate
    ? { for_content_type: type, prompt_text: t(templateKeyOf[type]) }
    : { for_content_type: type };
}

/** The list with the prompt swapped with its neighbour of the same type; null when it has none. */
export function movedQuickPrompts(prompts: QuickPrompt[], id: string, offset: -1 | 1): QuickPrompt[] | null {
  const index = prompts.findIndex((prompt) => prompt.id === id);
  if (index < 0) return null;
  const type = (prompts[index] as QuickPrompt).for_content_type;
  const same = prompts.flatMap((prompt, at) => (prompt.for_content_type === type ? [at] : []));
  const neighbour = same[same.indexOf(index) + offset];
  if (neighbour === undefined) return null;
  const next = [...prompts];
  [next[index], next[neighbour]] = [next[neighbour] as QuickPrompt, next[index] as QuickPrompt];
  return next;
}
