// A service that declines, is cut off or answers nothing: a hotkey run shows why and pastes nothing, and a
// connection test that gets nothing back does not pass. A cloud connection to a proxy on this machine keeps
// its address over a restart.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { press, saved, startDesk } from "./hotkey_desk.mjs";
import { click, shoot, text } from "./main_window.mjs";
import { Program, pageByHash, waitFor } from "./program.mjs";

let desk;

before(async () => {
  desk = await startDesk();
  await desk.putAction({
    id: "e2e_answers",
    name: "Answers",
    mode: "ai_transform",
    prompt_text: "Make it loud",
    llm_connection_id: "local",
    direct_hotkey: "<ctrl>+<shift>+<alt>+y",
    auto_copy_before: true,
  });
});

after(async () => {
  await desk?.stop();
});

const reply = (message, finish_reason = "stop") => ({
  choices: [{ index: 0, finish_reason, message: { role: "assistant", ...message } }],
});

/** Runs the action over a selection while the service gives `answer`; the run's error once it is shown. */
async function runWith(name, answer) {
  desk.service.answerWith = () => answer;
  const errors = desk.main.evaluate(
    () => new Promise((resolve) => window.shell.listen("action-error", (payload) => resolve(payload))),
  );
  const original = `${name}: keep this text`;
  const editor = await desk.editorWith(`${name}.txt`, original);
  press("ctrl+shift+alt+y");
  const error = await Promise.race([errors, sleep(15_000).then(() => undefined)]);
  assert.ok(error, `no action-error event for ${name}`);
  const page = await pageByHash(desk.program, "#result-overlay");
  await waitFor(`the ${name} text in the result overlay`, async () => {
    const shown = await desk.overlayAt("#result-overlay");
    return (
      shown && (await page.evaluate((wanted) => document.body.textContent.includes(wanted), error.message))
    );
  });
  await shoot(`answer-${name}`);
  assert.equal(await saved(editor), original, `${name}: nothing is pasted`);
  editor.child.kill();
  press("Escape");
  desk.service.answerWith = undefined;
  return error.message;
}

test("a refusal and a cut-off reply each say what happened and paste nothing", async () => {
  const refused = await runWith("refusal", reply({ content: null, refusal: "I can't help with that." }));
  assert.match(refused, /declined this request\.\s+Its answer: I can't help with that\./);
  assert.doesNotMatch(refused, /may not support/);
  const cut = await runWith("cut-off", reply({ content: "KEEP THIS" }, "length"));
  assert.match(cut, /The reply was cut off at the connection’s limit of \d+ tokens/);
});

test("a connection test that gets an empty reply fails and says so", async () => {
  desk.service.answerWith = () => reply({ content: "" });
  const page = desk.main;
  await desk.invoke("patch_settings", { patch: { setup_wizard_dismissed: true } });
  await page.evaluate(async () => {
    await window.shell.window.show();
    await window.shell.window.unminimize();
  });
  await page.bringToFront();
  await waitFor("the settings button", () =>
    page.evaluate((label) => {
      const button = document.querySelector(`[aria-label="${label}"]`);
      button?.click();
      return button !== null;
    }, text("label.settings")),
  );
  await waitFor("the settings", () => page.$(".settings-screen").then((e) => e ?? undefined));
  await click(page, "label.connections", ".settings-tab");
  await waitFor("the connection card", () => page.$(".connection-card").then((e) => e ?? undefined));
  await page.click(".connection-card__expand");
  await click(page, "label.test_connection");
  await waitFor("the test's result", () =>
    page.evaluate(() => document.querySelector(".connection-test__result")?.textContent),
  );
  const result = await page.evaluate(() => document.querySelector(".connection-test__result").textContent);
  await shoot("answer-empty-test");
  desk.service.answerWith = undefined;
  assert.match(result, /The model sent an empty reply\./);
  assert.doesNotMatch(result, /OK/);
});

test("a cloud connection to a proxy on this machine keeps its address over a restart", async () => {
  await desk.invoke("create_connection", {
    connection: {
      connection_id: "proxied",
      display_name: "Proxied",
      provider_id: "openai",
      capabilities: ["llm"],
      model_id: "gpt-5.2",
      endpoint_url: desk.service.url,
    },
  });
  await desk.program.stop();
  const program = await Program.start([]);
  try {
    const main = await program.mainPage();
    const connections = await waitFor("the connections", () =>
      main.evaluate(() => window.shell.invoke("get_connections")).catch(() => undefined),
    );
    const proxied = connections.find((connection) => connection.connection_id === "proxied");
    assert.equal(proxied?.endpoint_url, desk.service.url);
  } finally {
    await program.stop();
  }
});
