// The main window's settings, connections and setup wizard, driven by clicks and keys in the real program
// against an AI service on this machine.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createServer } from "node:http";
import { after, afterEach, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { click, continueInEnglish, setScale, shoot, text } from "./main_window.mjs";
import { Program, readLog, waitFor, xdotool } from "./program.mjs";

const goodKey = "sk-loopback-good";

// Answers chat completions for the one good key and refuses every other key as the real service does.
let server;
let endpoint;
const requests = [];
before(async () => {
  server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      requests.push({ url: request.url, key: request.headers["api-key"], body });
      response.setHeader("content-type", "application/json");
      if (request.headers["api-key"] !== goodKey) {
        response.statusCode = 401;
        response.end(
          JSON.stringify({
            error: { code: "401", message: "Access denied due to invalid subscription key." },
          }),
        );
        return;
      }
      response.end(
        JSON.stringify({
          id: "chatcmpl-1",
          object: "chat.completion",
          created: 1,
          model: "gpt-5.2",
          choices: [
            {
              index: 0,
              finish_reason: "stop",
              message: { role: "assistant", content: "Hello from loopback" },
            },
          ],
          usage: { prompt_tokens: 3, completion_tokens: 3, total_tokens: 6 },
        }),
      );
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  endpoint = `http://127.0.0.1:${server.address().port}`;
});
after(() => server?.close());

const running = new Set();
// A test that fails half-way must not leave its program running: the next start would find it.
afterEach(async () => {
  for (const program of running) await program.stop();
  running.clear();
});

/** Starts the program and watches its main page for console errors and failed scripts. */
async function start() {
  const program = await Program.start();
  running.add(program);
  // The overlays' pages share the main window's file; the main window's has no hash.
  const page = await waitFor("the main page", async () => {
    for (const target of program.browser.targets()) {
      const url = target.type() === "page" ? new URL(target.url()) : null;
      if (url?.pathname === "/index.html" && !url.hash) return target.page();
    }
    return undefined;
  });
  const errors = [];
  // The update check of the window's frame has no service to ask on this machine.
  page.on(
    "console",
    (message) =>
      message.type() === "error" &&
      !message.text().startsWith("Update check:") &&
      errors.push(message.text()),
  );
  page.on("pageerror", (error) => errors.push(String(error)));
  await waitFor("the main window", () => page.evaluate(() => document.visibilityState === "visible"));
  return { program, page, errors };
}

async function end(program) {
  running.delete(program);
  await program.stop();
}

const shows = (page, key) => page.evaluate((wanted) => document.body.textContent.includes(wanted), text(key));

/** Locale keys that reached the screen untranslated. */
const rawKeys = (page) =>
  page.evaluate(() =>
    [
      ...document.body.textContent.matchAll(
        /\b(?:label|wizard|hint|warn|error|tooltip|placeholder|feedback|updater)\.[a-z0-9_.]+/g,
      ),
    ].map((match) => match[0]),
  );

async function typeInto(page, label, value) {
  const field = await waitFor(`the field ${label}`, () =>
    page.$(`[aria-label="${label}"]`).then((e) => e ?? undefined),
  );
  await field.click({ clickCount: 3 });
  await page.keyboard.press("Backspace");
  await field.type(value);
}

/** Opens the hotkey editor of a trigger table's row and presses Ctrl+Alt+J in it. */
async function recordCtrlAltJ(page, rowKey) {
  await page.evaluate((name) => {
    const row = [...document.querySelectorAll(".trigger-table tbody tr")].find((tr) =>
      tr.textContent.includes(name),
    );
    row.querySelector(".trigger-control__row button").click();
  }, text(rowKey));
  await waitFor("the editor", () => page.$(".trigger-editor__area").then((e) => e ?? undefined));
  await sleep(200);
  await page.keyboard.down("Control");
  await page.keyboard.down("Alt");
  await page.keyboard.press("KeyJ");
  await page.keyboard.up("Alt");
  await page.keyboard.up("Control");
}

test("first start: the wizard, a refused key, a retry and one working connection; no wizard after a restart", async () => {
  const first = await start();
  const { page } = first;
  await waitFor("the wizard", () => page.$(".setup-wizard").then((e) => e ?? undefined));
  await setScale(page, 1.0);
  await continueInEnglish(page);
  await shoot("wizard-welcome-1.0");
  await click(page, "wizard.yes_setup");
  // The local speech model is offered first; this user takes a cloud service.
  await waitFor("the speech step", () => shows(page, "wizard.whisper_title"));
  await shoot("wizard-speech-1.0");
  await click(page, "wizard.whisper_skip");
  await waitFor("the providers", () => shows(page, "wizard.pick_provider"));
  await shoot("wizard-providers-1.0");
  await page.evaluate(() =>
    [...document.querySelectorAll(".provider-card")]
      .find((card) => card.textContent.includes("Azure OpenAI"))
      .click(),
  );
  await typeInto(page, text("wizard.endpoint_url"), endpoint);
  await typeInto(page, text("wizard.api_key"), "sk-wrong");
  await click(page, "wizard.test_and_save");
  await waitFor("the refusal", () => shows(page, "wizard.fail_title"));
  assert.ok(requests.some((request) => request.key === "sk-wrong"));
  assert.ok(
    await page.evaluate(() => document.body.textContent.includes("401")),
    "the error names the refusal",
  );
  await shoot("wizard-refused-1.0");

  await click(page, "wizard.try_again");
  await typeInto(page, text("wizard.api_key"), goodKey);
  await click(page, "wizard.test_and_save");
  await waitFor("the success", () => shows(page, "wizard.success_title"), 30_000);
  await setScale(page, 2.0);
  await shoot("wizard-success-2.0");
  await setScale(page, 1.0);

  const connections = await page.evaluate(() => window.shell.invoke("get_connections"));
  assert.equal(connections.length, 1, JSON.stringify(connections));
  assert.equal(connections[0].provider_id, "azure-openai");
  assert.equal(connections[0].has_secret, true);

  await click(page, "wizard.no_thanks_done");
  // Azure brings no speech connection: the wizard offers one from a service that has it, which we decline.
  if (
    await waitFor("the audio offer", () => shows(page, "wizard.audio_prompt_title"), 3000).catch(() => false)
  )
    await click(page, "wizard.audio_prompt_no");
  await waitFor("the wizard to close", () => page.$(".setup-wizard").then((e) => !e));
  assert.deepEqual(await rawKeys(page), []);
  assert.deepEqual(first.errors, []);
  await end(first.program);

  const second = await start();
  try {
    await sleep(3000);
    assert.equal(await second.page.$(".setup-wizard"), null, "no wizard after the first start");
    assert.deepEqual(second.errors, []);
  } finally {
    await end(second.program);
  }
});

test("a hotkey recorded in the settings works at once, and a conflict is caught", async () => {
  const { program, page, errors } = await start();
  await setScale(page, 1.0);
  await page.click(`[aria-label="${text("label.settings")}"]`).catch(async () => {
    await page.evaluate(() => document.querySelector(".title-bar__buttons button")?.click());
  });
  await waitFor("the settings", () => page.$(".settings-screen").then((e) => e ?? undefined));
  await shoot("settings-general-1.0");
  await click(page, "label.subtab_hotkeys");
  await waitFor("the trigger table", () =>
    page.$('[data-tour-id="settings-hotkeys-table"]').then((e) => e ?? undefined),
  );

  // The chat window's row: record Ctrl+Alt+J.
  await recordCtrlAltJ(page, "label.hotkey_table_chat");
  await waitFor("the recorded chord", () =>
    page.evaluate(() => document.querySelector(".trigger-editor__area").textContent.includes("J")),
  );
  await shoot("hotkey-editor-1.0");
  await click(page, "label.save", ".trigger-editor button");
  await waitFor(
    "the saved hotkey",
    async () =>
      (await page.evaluate(() => window.shell.invoke("get_settings"))).chat_hotkey === "<ctrl>+<alt>+j",
  );
  await waitFor("the hotkey service to take it", () => readLog().includes("<ctrl>+<alt>+j"));

  // Pressed while another program has the focus.
  const other = spawn("xmessage", ["-geometry", "300x80+900+600", "another program"], { stdio: "ignore" });
  try {
    await sleep(1000);
    xdotool("mousemove", 1000, 630);
    xdotool("click", 1);
    const before = readLog().length;
    xdotool("key", "ctrl+alt+j");
    // The hotkey service hands the chat window's trigger on.
    await waitFor("the chat trigger", () => readLog().slice(before).includes("__chat__"), 10_000);
  } finally {
    other.kill();
  }

  // The same chord for repaste: the conflict is named and, once confirmed, moved.
  await page.evaluate(() => window.shell.window?.setFocus?.());
  await page.bringToFront();
  await recordCtrlAltJ(page, "label.hotkey_table_repaste");
  await click(page, "label.save", ".trigger-editor button");
  await waitFor("the conflict", () =>
    page.evaluate((wanted) => document.body.textContent.includes(wanted), text("warn.hotkey_used_by_chat")),
  );
  await shoot("hotkey-conflict-1.0");
  await setScale(page, 2.0);
  await shoot("hotkey-conflict-2.0");
  await setScale(page, 1.0);
  await click(page, "label.ok", ".confirm-dialog__buttons button");
  await waitFor("the moved hotkey", async () => {
    const settings = await page.evaluate(() => window.shell.invoke("get_settings"));
    return settings.repaste_hotkey === "<ctrl>+<alt>+j" && settings.chat_hotkey === null;
  });
  await waitFor("the marking to go", () => page.$(".trigger-control.is-conflicting").then((e) => !e));

  await click(page, "label.connections", ".settings-tab");
  await waitFor("the connection card", () => page.$(".connection-card").then((e) => e ?? undefined));
  await page.click(".connection-card__expand");
  await waitFor("the form", () => page.$(".connection-form").then((e) => e ?? undefined));
  await shoot("connections-1.0");
  await setScale(page, 2.0);
  await shoot("connections-2.0");
  await setScale(page, 1.0);
  assert.deepEqual(await rawKeys(page), []);
  assert.deepEqual(errors, []);
  await end(program);
});
