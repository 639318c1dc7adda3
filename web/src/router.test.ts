import { describe, expect, it } from "vitest";
import { routeFor } from "./router";
import { isMainWindowHash } from "./runtime/session";

describe("routing", () => {
  it("picks an overlay page only for its exact address", () => {
    for (const [hash, kind] of <[string, string][]>[
      ["#prompt-overlay", "overlay"],
      ["#audio-preview", "overlay"],
      ["#prompt-library-overlay", "main"],
      ["#chat-overlay?x", "main"],
      ["", "main"],
    ])
      expect(routeFor(hash).kind, hash).toBe(kind);
  });

  it("counts a window as the main one only when no overlay's name is in its address", () => {
    expect(isMainWindowHash("")).toBe(true);
    expect(isMainWindowHash("#settings")).toBe(true);
    expect(isMainWindowHash("#chat-overlay?x")).toBe(false);
  });
});
