// The main job, played by the user with xdotool: select text in a real editor, press an action's hotkey,
// and find the answer of a loopback AI service in place of the selection.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { openInEditor, Program, saveEditor, screenshot, waitFor, xdotool } from "./program.mjs";

const shots = process.env.BRINDLEWHARF_SHOTS;

/** An OpenAI-shaped service that answers the text it was given in capitals, or fails when told to. */
const service = { failing: false, calls: 0 };
const server = createServer((request, response) => {
  let body = "";
  request.on("data", (chunk) => (body += chunk));
  request.on("end", () => {
    service.calls += 1;
    response.setHeader("content-type", "application/json");
    if (service.failing) {
      response.statusCode = 500;
      response.end(JSON.stringify({ error: { message: "model overloaded" } }));
      return;
    }
    const messages = JSON.parse(body).messages ?? [];
    const input = String(messages.at(-1)?.content ?? "");
    const text = input.slice(input.lastIndexOf("\n") + 1).toUpperCase();
    response.end(
      JSON.stringify({
        choices: [{ message: { role: "assistant", content: text } }],
        usage: { prompt_tokens: 3, completion_tokens: 2, total_tokens: 5 },
      }),
    );
  });
});

let program;
let main;
const editors = [];

before(async () => {
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  program = await Program.start();
  main = await program.page("index.html");
  await waitFor("the core", () => main.evaluate(() => window.shell.invoke("get_health")));
  // Created through the program, as the connection form does: it enables the built-in AI actions.
  const url = `http://127.0.0.1:${server.address().port}/v1`;
  await main.evaluate(
    (endpoint) =>
      window.shell.invoke("create_connection", {
        connection: {
          connection_id: "local",
          display_name: "Local",
          provider_id: "llamacpp",
          capabilities: ["llm"],
          model_id: "m",
          endpoint_url: endpoint,
        },
      }),
    url,
  );
  // The splash hands over to the main window first.
  await waitFor("the splash to close", () => !program.hasPage("splash.html"));
  await sleep(1000);
});

after(async () => {
  for (const editor of editors) editor.kill();
  await program?.stop();
  server.close();
});

const invoke = (command, args) =>
  main.evaluate((name, values) => window.shell.invoke(name, values), command, args);

async function changeAction(id, change) {
  const actions = await invoke("get_actions");
  const list = Array.isArray(actions) ? actions : actions.actions;
  const action = list.find((a) => a.id === id);
  assert.ok(action, `no action ${id}`);
  await invoke("update_action", { actionId: id, action: { ...action, ...change } });
}

/** Writes `text` to a file of the home folder and opens it in the editor, all of it selected. */
async function editorWith(name, text) {
  const file = join(process.env.HOME, name);
  writeFileSync(file, text);
  const editor = await openInEditor(file);
  editors.push(editor.child);
  return editor;
}

const save = saveEditor;

const press = (keys) => xdotool("key", keys);

test("an AI action with auto-copy replaces the selection in the editor with the answer", async () => {
  await changeAction("default_rewrite", { auto_copy_before: true });
  const editor = await editorWith("rewrite.txt", "hello from the editor");
  press("ctrl+shift+alt+r");
  const saved = await waitFor(
    "the answer in the file",
    async () => {
      const text = await save(editor);
      return text.includes("HELLO FROM THE EDITOR") && text;
    },
    15_000,
  );
  if (shots) screenshot(`${shots}/rewrite-pasted.png`);
  assert.equal(saved.trim(), "HELLO FROM THE EDITOR");
  editor.child.kill();
});

test("the built-in JSON action turns a copied table into JSON without an AI service", async () => {
  await changeAction("default_paste_as_json", {
    direct_hotkey: "<ctrl>+<shift>+<alt>+j",
    auto_copy_before: true,
  });
  const calls = service.calls;
  const editor = await editorWith("table.txt", "name\tage\nAda\t36\n");
  press("ctrl+shift+alt+j");
  const saved = await waitFor(
    "the JSON in the file",
    async () => {
      const text = await save(editor);
      return text.includes("Ada") && text.includes("{") && text;
    },
    15_000,
  );
  if (shots) screenshot(`${shots}/json-pasted.png`);
  assert.match(saved, /"name"\s*:\s*"Ada"/);
  assert.equal(service.calls, calls);
  editor.child.kill();
});

test("the result overlay mode shows the answer and leaves the editor alone", async () => {
  await changeAction("default_rewrite", { hotkey_execution_mode: "overlay", auto_copy_before: true });
  const editor = await editorWith("overlay.txt", "show me");
  press("ctrl+shift+alt+r");
  const overlay = await waitFor("the result overlay's page", async () => {
    for (const target of program.browser.targets())
      if (target.type() === "page" && new URL(target.url()).hash === "#result-overlay") return target.page();
    return undefined;
  });
  await waitFor("the answer in the result overlay", () =>
    overlay.evaluate(
      () => document.visibilityState === "visible" && document.body.textContent.includes("SHOW ME"),
    ),
  );
  if (shots) screenshot(`${shots}/result-overlay.png`);
  assert.equal((await save(editor)).trim(), "show me");
  await changeAction("default_rewrite", { hotkey_execution_mode: "paste" });
  press("Escape");
  editor.child.kill();
});

test("a failing service shows its error and pastes nothing", async () => {
  service.failing = true;
  const errors = main.evaluate(
    () =>
      new Promise((resolve) => {
        window.shell.listen("action-error", (payload) => resolve(payload));
      }),
  );
  const editor = await editorWith("failing.txt", "keep me");
  press("ctrl+shift+alt+r");
  const error = await Promise.race([errors, sleep(15_000).then(() => undefined)]);
  if (shots) {
    await sleep(1000);
    screenshot(`${shots}/service-error.png`);
  }
  service.failing = false;
  assert.ok(error, "no action-error event");
  assert.match(JSON.stringify(error), /overloaded|500/);
  assert.equal((await save(editor)).trim(), "keep me");
  editor.child.kill();
});
