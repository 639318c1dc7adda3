// Importing a custom service's configuration that is built to swell: about 1 MB of YAML whose aliases
// name a 100 KB text again and again, side by side or nested, under a key that is read and under one
// that is not. Each import is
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

// Aliases of aliases: a header holds the 100 KB text, a list of two doubles at each of 30 levels, and a
// step holds 64 headers and, under a key that nothing reads, the last doubled list.
const oneStep = "steps: [{name: s, method: GET, url: u, headers: [], extract: []}]\n";
function nestedAliasBomb(list) {
  let text = `version: 1\nvariables: []\nresult_from: r\n${list === "steps" ? "" : oneStep}`;
  text += `x-text: &t ${"t".repeat(100_000)}\nx-header: &h {key: k, value: *t}\nx-0: &d0 [*h, *h]\n`;
  for (let level = 1; level < 30; level++)
    text += `x-${level}: &d${level} [*d${level - 1}, *d${level - 1}]\n`;
  text += `x-step: &s {name: s, method: GET, url: u, extract: [], x-deep: *d29, headers: [${Array(64).fill("*h").join(", ")}]}\n`;
  text += `${list}: [*s`;
  text += ",*s".repeat(Math.ceil((1_000_000 - text.length) / 3));
  return `${text}]\n`;
}

test("a YAML import built to swell is answered at once without swelling the core", {
  timeout: 60_000,
}, async () => {
  for (const [list, content, reason] of [
    ["x-unread", aliasBomb("x-unread"), /missing field `variables`/],
    ["variables", aliasBomb("variables"), /repetition limit exceeded/],
    ["nested x-unread", nestedAliasBomb("x-unread"), /^read$/],
    ["nested steps", nestedAliasBomb("steps"), /repetition limit exceeded/],
  ]) {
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
