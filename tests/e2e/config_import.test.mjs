// Importing a custom service's configuration that is built to swell: about 1 MB of YAML whose aliases
// name a 100 KB text again and again, under a key that is read and under one that is not. Each import is
// answered within a second, and the core's memory grows by less than 100 MB on the way.

import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { coreMemory, Program, resetPeakMemory } from "./program.mjs";

let program;
let main;
const invoke = (command, args) =>
  main.evaluate((name, values) => window.shell.invoke(name, values), command, args);

before(async () => {
  program = await Program.start();
  main = await program.mainPage();
});
after(async () => program?.stop());

function aliasBomb(list) {
  let text = `version: 1\nsteps: []\nresult_from: r\nx-anchor: &v {name: ${"n".repeat(100_000)}, source: config}\n`;
  text += `${list}: [*v`;
  text += ",*v".repeat(300_000);
  return `${text}]\n`;
}

test("a YAML import built to swell is answered at once without swelling the core", {
  timeout: 60_000,
}, async () => {
  for (const [list, reason] of [
    ["x-unread", /missing field `variables`/],
    ["variables", /repetition limit exceeded/],
  ]) {
    const content = aliasBomb(list);
    assert.ok(content.length > 1_000_000);
    resetPeakMemory(program);
    const before = coreMemory(program);
    const started = Date.now();
    const outcome = await invoke("import_custom_api_config", { content, format: "yaml" }).then(
      () => "read",
      (error) => String(error),
    );
    const took = Date.now() - started;
    const grown = coreMemory(program).peak - before.now;
    console.log(`${list}: ${took} ms, peak ${grown.toFixed(1)} MB above the start`);
    assert.match(outcome, reason);
    assert.ok(took < 1000, `${list}: answered after ${took} ms`);
    assert.ok(grown < 100, `${list}: grew by ${grown} MB`);
  }
  // A configuration far beyond any that a person writes is refused before it is read.
  const huge = `version: 1\n# ${"x".repeat(5 << 20)}\n`;
  const refused = await invoke("import_custom_api_config", { content: huge, format: "yaml" }).catch(String);
  assert.match(refused, /at most 4 MB/);
});
