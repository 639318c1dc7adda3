import { describe, expect, it } from "vitest";
import type { SettingsSchema } from "./records";
import { activeDefaultsOf, initialState, lookup, reduce, type StoreAction } from "./store";

describe("the store", () => {
  it("derives the routing defaults from the settings that arrive", () => {
    const settings = {
      routing_defaults: { default_llm_connection_id: "gpt", default_tts_connection_id: null },
    } as unknown as SettingsSchema;
    const next = reduce(initialState, { type: "UPDATE_SETTINGS", payload: settings });
    expect(next.activeDefaults).toEqual({ llm: "gpt" });
    expect(activeDefaultsOf({} as SettingsSchema)).toEqual({});
    expect(reduce(next, { type: "NOT_AN_ACTION" } as unknown as StoreAction)).toBe(next);
  });

  it("shows the key where a text is missing or empty", () => {
    const table = { "label.ok": "OK", "label.empty": "" };
    expect(["label.ok", "label.empty", "label.none"].map((key) => lookup(table, key))).toEqual([
      "OK",
      "label.empty",
      "label.none",
    ]);
  });
});
