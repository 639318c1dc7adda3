import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import english from "../../../resources/texts/en.json";

const sourceRoot = join(import.meta.dirname, "..");

function sources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === "test" ? [] : sources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

describe("the pages' texts", () => {
  it("name only locale keys that the English table has", () => {
    const keys = new Set(Object.keys(english));
    const groups = new Set([...keys].map((key) => key.split(".")[0]));
    const missing: string[] = [];
    for (const file of sources(sourceRoot))
      for (const [, text] of readFileSync(file, "utf8").matchAll(/"([a-z_]+\.[a-zA-Z0-9_.]+)"/g))
        if (text && groups.has(text.split(".")[0] ?? "") && !keys.has(text))
          missing.push(`${text} in ${file}`);
    expect(missing).toEqual([]);
  });
});
