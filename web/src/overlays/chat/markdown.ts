import DOMPurify from "dompurify";
import { marked } from "marked";

/** Elements that could send something somewhere or take input: a reply never needs them. */
const forbiddenTags = [
  "form",
  "input",
  "button",
  "textarea",
  "select",
  "option",
  "iframe",
  "object",
  "embed",
];

/**
 * A model's reply as HTML that runs nothing and loads nothing: GitHub-flavoured Markdown, sanitised, with
 * forms left out and every picture that is not carried inside the reply itself removed.
 */
export function renderMarkdown(text: string): string {
  const html = marked.parse(text, { gfm: true, breaks: false, async: false }) as string;
  const fragment = DOMPurify.sanitize(html, { FORBID_TAGS: forbiddenTags, RETURN_DOM_FRAGMENT: true });
  const holder = document.createElement("div");
  if (!fragment) return "";
  for (const image of Array.from(fragment.querySelectorAll("img"))) {
    if (!(image.getAttribute("src") ?? "").startsWith("data:image/")) image.remove();
  }
  holder.appendChild(fragment);
  return holder.innerHTML;
}

/** Addresses that may open in the system's browser. */
export function isOpenableLink(href: string): boolean {
  return /^(https?:|mailto:)/i.test(href);
}

/** The pattern and replacement of a regex assistant's answer; the replacement is empty when not given. */
export function regexSuggestion(content: string): { pattern: string; replacement: string } | null {
  const block = (label: string) => {
    const found = new RegExp(`\\*\\*${label}:\\*\\*\\s*\`\`\`\\n?([\\s\\S]*?)\`\`\``).exec(content);
    return found ? (found[1] ?? "").replace(/\n$/, "") : null;
  };
  const pattern = block("Pattern");
  if (pattern === null) return null;
  return { pattern, replacement: block("Replacement") ?? "" };
}
