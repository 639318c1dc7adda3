import { describe, expect, it } from "vitest";
import { fileProblems, placeholders, serialise, sourceDigest } from "../../../tools/translations.mjs";
import { applyLanguage, textDirection } from "./language";

describe("the page's language", () => {
  it("runs right to left for the languages written that way, by the language part of the code", () => {
    const cases: [string, "ltr" | "rtl"][] = [
      ["ar", "rtl"],
      ["he", "rtl"],
      ["fa", "rtl"],
      ["ur", "rtl"],
      ["ar-EG", "rtl"],
      ["en", "ltr"],
      ["de", "ltr"],
      ["zh-Hant", "ltr"],
      ["", "ltr"],
    ];
    for (const [code, direction] of cases) expect(textDirection(code), code).toBe(direction);
  });

  it("sets the language and direction of the document", () => {
    const root = document.createElement("html");
    applyLanguage(root, "ar");
    expect([root.lang, root.dir]).toEqual(["ar", "rtl"]);
    applyLanguage(root, "de");
    expect([root.lang, root.dir]).toEqual(["de", "ltr"]);
  });
});

describe("the translation check", () => {
  const english = { "a.greeting": "Hello {name}", "b.loop": "Step {{loop_index}}", "c.plain": "Save" };
  const row = (key: keyof typeof english, text: string) => ({ text, source: sourceDigest(english[key]) });
  const file = (texts: Parameters<typeof serialise>[1]) => serialise("Deutsch", texts);
  const complete = {
    "a.greeting": row("a.greeting", "Hallo {name}"),
    "b.loop": row("b.loop", "Schritt {{loop_index}}"),
    "c.plain": row("c.plain", "Speichern"),
  };

  it("passes a complete, current file in its layout", () => {
    expect(fileProblems(english, "de", file(complete))).toEqual([]);
  });

  it("names each fault of a file", () => {
    const cases: [string, string, string][] = [
      [
        "missing",
        file({ "a.greeting": complete["a.greeting"], "b.loop": complete["b.loop"] }),
        "c.plain: has no translation",
      ],
      [
        "stale",
        file({ ...complete, "c.plain": { text: "Speichern", source: sourceDigest("Save all") } }),
        "c.plain: follows an older English text",
      ],
      [
        "unknown key",
        file({ ...complete, "d.extra": { text: "x", source: "0" } }),
        "d.extra: is no key of the English table",
      ],
      [
        "lost placeholder",
        file({ ...complete, "a.greeting": row("a.greeting", "Hallo {nom}") }),
        "a.greeting: has the placeholders [{nom}] where the English has [{name}]",
      ],
      [
        "translated template variable",
        file({ ...complete, "b.loop": row("b.loop", "Schritt {{schleife}}") }),
        "b.loop: has the placeholders [{{schleife}}] where the English has [{{loop_index}}]",
      ],
      ["empty", file({ ...complete, "c.plain": row("c.plain", " ") }), "c.plain: has no text"],
      [
        "wrong name",
        file(complete).replace('"Deutsch"', '"German"'),
        'names itself "German" where it should be "Deutsch"',
      ],
      ["layout", file(complete).replace(/\n {2}/g, "\n    "), "is not in the file layout"],
      ["not JSON", "{", "is not valid JSON"],
    ];
    for (const [name, text, fault] of cases) {
      const problems = fileProblems(english, "de", text);
      expect(
        problems.some((problem) => problem.startsWith(fault)),
        `${name}: ${problems}`,
      ).toBe(true);
    }
  });

  it("finds placeholders in single and double braces, and nothing in other braces", () => {
    expect(placeholders('{{variables}} for {provider}, not {"json": 1} or { x }')).toEqual([
      "{provider}",
      "{{variables}}",
    ]);
  });
});
