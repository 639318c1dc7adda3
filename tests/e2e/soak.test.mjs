// A few rounds of the soak that scripts/bench runs in full: hotkey runs in a real editor, some of them
// with every core busy, and nothing pasted wrong, no clipboard lost, no key left down.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startDesk } from "./hotkey_desk.mjs";
import { fixedWaitsMs, soak, watchKeys } from "./soak.mjs";

const runs = Number(process.env.BRINDLEWHARF_SOAK_RUNS ?? 6);

let desk;
let keys;
before(async () => {
  desk = await startDesk();
  keys = await watchKeys();
});
after(async () => {
  keys?.stop();
  await desk?.stop();
});

test("hotkey runs one after another, idle and with every core busy, each paste right", async () => {
  const editor = await desk.editorWith("soak.txt", "");
  const results = await soak(desk, editor, keys, { runs, busyRuns: Math.floor(runs / 2) });
  assert.deepEqual(
    results.flatMap((run) => run.fault ?? []),
    [],
  );
  // Every run's keys were heard in order, so the bench's timings come from real events.
  for (const run of results)
    assert.ok(run.pressed < run.released && run.released + fixedWaitsMs < run.pasted, JSON.stringify(run));
});
