// The home view on the real program: a copied text shows with its quick prompts, and a typed prompt runs
// against a loopback AI server and its reply lands on the clipboard.

import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { createServer } from "node:http";
import { after, before, test } from "node:test";
import { Program, screenshot, waitFor } from "./program.mjs";

const reply = "A kinder sentence.";
const requests = [];
const server = createServer((request, response) => {
  let body = "";
  request.on("data", (chunk) => (body += chunk));
  request.on("end", () => {
    requests.push({ url: request.url, body });
    response.setHeader("content-type", "application/json");
    response.end(
      JSON.stringify({
        id: "r1",
        object: "chat.completion",
        created: 0,
        model: "m",
        choices: [{ index: 0, message: { role: "assistant", content: reply }, finish_reason: "stop" }],
        message: { role: "assistant", content: reply },
        done: true,
      }),
    );
  });
});

let program;
let page;
const consoleErrors = [];
const clipboard = () => execFileSync("xclip", ["-selection", "clipboard", "-o"], { encoding: "utf8" });
/** Another program copies a text: xclip keeps serving it until someone else owns the clipboard. */
function copy(text) {
  const owner = spawn("xclip", ["-selection", "clipboard", "-i"], { stdio: ["pipe", "ignore", "ignore"] });
  owner.stdin.end(text);
  owners.push(owner);
}
const owners = [];

before(async () => {
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  program = await Program.start();
  page = await program.page("index.html");
  page.on("console", (message) => message.type() === "error" && consoleErrors.push(message.text()));
  page.on("pageerror", (error) => consoleErrors.push(String(error)));
  await waitFor("the home view", () => page.$(".prompt-zone").then((e) => e !== null), 30_000).catch(
    async (error) => {
      screenshot("/tmp/home-boot.png");
      const health = await page.evaluate(() => window.shell.invoke("get_settings").then(() => "ok", (e) => String(e)));
      throw new Error(`${error.message}: ${await page.evaluate(() => document.body.innerText)} ${health} ${consoleErrors}`);
    },
  );
  const endpoint = `http://127.0.0.1:${server.address().port}/v1`;
  await page.evaluate(async (endpoint) => {
    await window.shell.invoke("create_connection", {
      connection: {
        connection_id: "11111111-2222-3333-4444-555555555555",
        display_name: "Loopback",
        provider_id: "openai-compat-local",
        model_id: "m",
        capabilities: ["llm"],
        default_for: ["llm"],
        auth_method: "none",
        endpoint_url: endpoint,
        parent_id: null,
        custom_fields: [],
      },
    });
    await window.shell.invoke("set_routing_default", {
      capability: "llm",
      connectionId: "11111111-2222-3333-4444-555555555555",
    });
  }, endpoint);
});

after(async () => {
  if (process.env.SHOW_OUTPUT) console.log(program?.output);
  await program?.stop();
  server.close();
  for (const owner of owners) if (owner.exitCode === null) owner.kill();
});

test("a copied text shows with its quick prompts, and a typed prompt's reply reaches the clipboard", async () => {
  copy("Your draft is late again.");
  await waitFor("the preview", () =>
    page.$eval(".clip-preview", (e) => e.textContent.includes("Your draft is late again.")),
  ).catch(async (error) => {
    screenshot("/tmp/home-preview-missing.png");
    const seen = await page.evaluate(() => window.shell.invoke("get_clipboard_preview"));
    throw new Error(`${error.message}: ${JSON.stringify(seen)} ${consoleErrors}`);
  });
  const quick = await page.$$eval(".quick-prompt__label", (all) => all.map((b) => b.textContent));
  assert.ok(quick.length > 0, "quick prompts for a text");
  screenshot(process.env.HOME_SHOT ?? "/tmp/home-preview.png");

  await waitFor("the connection", () => page.$eval(".conn-selector__trigger", (e) => e.textContent.startsWith("1")));
  await page.click(".prompt-input");
  await page.type(".prompt-input", "Say it more kindly");
  const buttons = await page.$$(".prompt-run-buttons button");
  await buttons[1].click();
  await waitFor("the reply on the clipboard", () => clipboard().includes(reply), 20_000);
  assert.ok(requests.some((r) => r.body.includes("Say it more kindly")));
  screenshot("/tmp/home-after-run.png");

  const raw = await page.evaluate(() =>
    [...document.querySelectorAll("body *")]
      .filter((e) => e.children.length === 0)
      .map((e) => e.textContent.trim())
      .filter((text) => /^[a-z_]+\.[a-z_.]+$/.test(text)),
  );
  assert.deepEqual(raw, []);
  assert.deepEqual(consoleErrors, []);
});
