/** Languages written from right to left, by the language part of their code. */
const rightToLeft = new Set(["ar", "fa", "he", "ur"]);

export function textDirection(language: string): "ltr" | "rtl" {
  return rightToLeft.has(language.split("-")[0]?.toLowerCase() ?? "") ? "rtl" : "ltr";
}

/** Gives the page the language of its texts, so that layout, fonts and line breaking follow it. */
export function applyLanguage(root: HTMLElement, language: string): void {
  root.lang = language;
  root.dir = textDirection(language);
}
