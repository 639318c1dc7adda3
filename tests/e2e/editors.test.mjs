// The editors on the real program, driven by clicks and keys: the new-action wizard makes a regex action
// whose hotkey then works in another program, the regex editor's preview and assistant, chains, and an
// edited quick prompt in the prompt bar.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { click, setScale, shoot, skipWizard, text } from "./main_window.mjs";
import { openInEditor, Program, saveEditor, waitFor, xdotool } from "./program.mjs";

const suggestion = { pattern: "(\\d{3})-(\\d{4})", replacement: "$1 $2" };

// The regex assistant's service: it answers every chat with one suggestion in the form the chat offers to apply.
const server = createServer((request, response) => {
  request.resume();
  request.on("end", () => {
    response.setHeader("content-type", "application/json");
    const content = `**Pattern:**\n\`\`\`\n${suggestion.pattern}\n\`\`\`\n**Replacement:**\n\`\`\`\n${suggestion.replacement}\n\`\`\``;
    response.end(
      JSON.stringify({
        id: "c1",
        object: "chat.completion",
        created: 0,
        model: "m",
        choices: [{ index: 0, message: { role: "assistant", content }, finish_reason: "stop" }],
        usage: { prompt_tokens: 1, completion_tokens: 1, total_tokens: 2 },
      }),
    );
  });
});

let program;
let page;
const faults = [];
const editors = [];
const owners = [];
const watch = (target) => {
  target.on("console", (message) => message.type() === "error" && faults.push(message.text()));
  target.on("pageerror", (error) => faults.push(String(error)));
};
const invoke = (command, args) =>
  page.evaluate((name, values) => window.shell.invoke(name, values), command, args);
const action = async (id) => (await invoke("get_actions")).find((candidate) => candidate.id === id);
const actionNamed = async (name) => (await invoke("get_actions")).find((action) => action.name === name);
const card = (id) => `[data-action-id="${id}"]`;
const shows = (key) => page.evaluate((wanted) => document.body.textContent.includes(wanted), text(key));
const rawKeys = () =>
  page.evaluate(() =>
    [
      ...document.body.textContent.matchAll(
        /\b(?:label|aw|hint|tab|mode|action|error|tooltip|placeholder)\.[a-z0-9_.]+/g,
      ),
    ].map((match) => match[0]),
  );

/** Replaces the text of the field that `selector` finds with `value`, typed key by key. */
async function typeInto(selector, value) {
  const field = await waitFor(selector, () => page.$(selector).then((found) => found ?? undefined));
  await field.click({ clickCount: 3 });
  await page.keyboard.press("Backspace");
  if (value) await field.type(value);
  return field;
}

async function confirm() {
  await click(page, "label.ok", ".confirm-dialog__buttons button");
  await waitFor("the dialog to close", () => page.$(".confirm-dialog__buttons").then((found) => !found));
}

async function openActionsTab() {
  await page.click(`[aria-label="${text("label.settings")}"]`);
  await waitFor("the settings", () => page.$(".settings-screen").then((found) => found ?? undefined));
  await click(page, "label.actions", ".settings-tab");
  await waitFor("the actions", () => page.$(".actions-tab").then((found) => found ?? undefined));
}

before(async () => {
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  program = await Program.start();
  page = await program.page("index.html");
  watch(page);
  await skipWizard(page);
  await waitFor("the home view", () => page.$(".prompt-zone").then((found) => found ?? undefined));
  await invoke("create_connection", {
    connection: {
      connection_id: "loopback",
      display_name: "Loopback",
      provider_id: "openai-compat-local",
      model_id: "m",
      capabilities: ["llm"],
      default_for: ["llm"],
      auth_method: "none",
      endpoint_url: `http://127.0.0.1:${server.address().port}/v1`,
    },
  });
  await invoke("set_routing_default", { capability: "llm", connectionId: "loopback" });
  await setScale(page, 1.0);
  await openActionsTab();
});

after(async () => {
  for (const editor of editors) editor.kill();
  for (const owner of owners) if (owner.exitCode === null) owner.kill();
  await program?.stop();
  server.close();
});

test("the wizard makes a regex action from a template, and its recorded hotkey masks a selection in an editor", async () => {
  await click(page, "aw.title");
  await waitFor("the wizard", () => page.$(".action-wizard").then((found) => found ?? undefined));
  await shoot("editors-wizard-type");
  await page.evaluate((title) => {
    const cards = [...document.querySelectorAll(".aw-type-card")];
    cards.find((card) => card.querySelector(".aw-type-card__title").textContent === title).click();
  }, text("aw.type_transform_title"));
  await click(page, "aw.regex_templates_button");
  await click(page, "aw.regex_template_mask_emails", ".regex-picker__item");
  const pattern = await page.$eval(".action-wizard input.ty-mono", (input) => input.value);
  assert.equal(pattern, "(\\w)[\\w.+-]*(@[\\w.-]+)");
  await shoot("editors-wizard-define");
  for (const step of ["result_delivery", "paste_timing", "advanced"]) {
    await click(page, "aw.next");
    await sleep(100);
    if (step === "advanced") await click(page, "aw.advanced_auto_copy_label", ".aw-check");
  }
  for (let at = 0; at < 3; at += 1) await click(page, "aw.next");
  await waitFor("the summary", () => shows("aw.summary_title"));
  await shoot("editors-wizard-summary");
  await click(page, "aw.create");
  await waitFor("the wizard to close", () => page.$(".action-wizard").then((found) => !found));

  const action = await waitFor("the new action", () => actionNamed(text("aw.regex_template_mask_emails")));
  assert.equal(action.mode, "local_transform");
  assert.equal(action.auto_copy_before, true);
  await waitFor("its card, open in its category", () =>
    page.$(`${card(action.id)}.is-expanded`).then((found) => found ?? undefined),
  );
  await shoot("editors-new-card");

  await page.click(`${card(action.id)} .trigger-control button[aria-label="${text("label.edit")}"]`);
  await waitFor("the hotkey editor", () =>
    page.$(".trigger-editor__area").then((found) => found ?? undefined),
  );
  await sleep(200);
  await page.keyboard.down("Control");
  await page.keyboard.down("Alt");
  await page.keyboard.press("KeyM");
  await page.keyboard.up("Alt");
  await page.keyboard.up("Control");
  await click(page, "label.save", ".trigger-editor button");
  await waitFor(
    "the stored hotkey",
    async () => (await actionNamed(action.name)).direct_hotkey === "<ctrl>+<alt>+m",
  );
  // The hotkeys are bound again before the change is answered; the editor needs a moment to start.

  const file = join(process.env.HOME, "mail.txt");
  writeFileSync(file, "Ask ada.l@example.com\nor bob+x@mail.example.org today.");
  const editor = await openInEditor(file);
  editors.push(editor.child);
  xdotool("key", "ctrl+alt+m");
  const saved = await waitFor(
    "the masked text in the file",
    async () => {
      const content = await saveEditor(editor);
      return content.includes("***") && content;
    },
    15_000,
  );
  await shoot("editors-masked-in-editor");
  assert.equal(
    saved.trim().replaceAll("\r\n", "\n"),
    "Ask a***@example.com\nor b***@mail.example.org today.",
  );
  editor.child.kill();
});

test("the live preview follows the pattern, shows a bad pattern's error, and takes the assistant's answer", async () => {
  await page.bringToFront();
  const action = await actionNamed(text("aw.regex_template_mask_emails"));
  const root = card(action.id);
  await click(page, "tab.content", `${root} .editor-card__tabs button`);
  await typeInto(`${root} .regex-preview__pane:first-child textarea`, "mail me@example.com");
  const after = `${root} .regex-preview__pane:last-child textarea`;
  await waitFor("the preview", () => page.$eval(after, (area) => area.value === "mail m***@example.com"));

  await typeInto(`${root} .regex-editor__input`, "(a");
  await waitFor("the pattern's error", () =>
    page.$eval(after, (area) => area.classList.contains("regex-preview__error") && area.value.length > 0),
  );
  await shoot("editors-preview-error");
  await typeInto(`${root} .regex-editor__input`, "me");
  await waitFor("the preview to follow", () =>
    page.$eval(after, (area) => area.value === "mail ***@example.com"),
  );

  await click(page, "chat.ai_helper_button", `${root} button`);
  const chat = await waitFor("the chat overlay", async () => {
    for (const target of program.browser.targets())
      if (target.type() === "page" && target.url().endsWith("#chat-overlay")) return target.page();
    return undefined;
  });
  watch(chat);
  await waitFor(
    "the assistant's suggestion",
    () =>
      chat.evaluate(
        (label) => [...document.querySelectorAll("button")].some((b) => b.textContent.includes(label)),
        text("chat.apply_button"),
      ),
    20_000,
  );
  await shoot("editors-assistant");
  await chat.evaluate(
    (label) => [...document.querySelectorAll("button")].find((b) => b.textContent.includes(label)).click(),
    text("chat.apply_button"),
  );
  await waitFor("the suggestion in the fields", () =>
    page.$$eval(
      `${root} .regex-editor__input`,
      (inputs, wanted) => inputs[0].value === wanted.pattern && inputs[1].value === wanted.replacement,
      suggestion,
    ),
  );
  await waitFor("the suggestion stored", async () => {
    const stored = (await actionNamed(action.name)).local_transform_config;
    return stored.pattern === suggestion.pattern && stored.replacement === suggestion.replacement;
  });
  await chat.evaluate(() => window.shell.invoke("hide_chat_overlay"));
});

test("two actions are chained, reordered, disabled, deleted and restored, and a cycle is refused with its text", async () => {
  await page.bringToFront();
  const first = "default_remove_empty_lines";
  const second = "default_paste_as_markdown";
  const open = async (id, tab) => {
    if (!(await page.$(`${card(id)}.is-expanded`))) await page.click(`${card(id)} .editor-card__expand`);
    await click(page, tab, `${card(id)} .editor-card__tabs button`);
  };
  const chainSelect = (id) => `${card(id)} select[aria-label="${text("action.chain_label")}"]`;

  await open(first, "tab.connections");
  await page.select(chainSelect(first), second);
  await waitFor(
    "the chain",
    async () => (await invoke("get_actions")).find((a) => a.id === first).chained_action_id === second,
  );
  await waitFor("the chain path over both cards", () =>
    page.$$eval(".chain-path", (paths) => paths.length === 2),
  );
  await waitFor("the connector", () => page.$(".chain-connector").then((found) => found !== null));
  await shoot("editors-chain");

  // The second cannot link back to the first; a save-to-file target is refused by the program.
  await open(second, "tab.connections");
  const offered = await page.$$eval(`${chainSelect(second)} option`, (options) =>
    options.map((option) => option.value),
  );
  assert.ok(!offered.includes(first), "the chain's head is not offered to its end");
  await page.select(chainSelect(second), "save_to_file");
  await waitFor("the refusal", () => shows("error.chain_cycle"));
  await shoot("editors-chain-refused");
  await click(page, "label.ok", ".confirm-dialog__buttons button");
  assert.equal((await invoke("get_actions")).find((a) => a.id === second).chained_action_id ?? null, null);

  const order = async () => (await invoke("get_actions")).map((a) => a.id);
  const before = await order();
  await page.click(`${card(second)} button[aria-label="${text("tooltip.move_down")}"]`);
  await waitFor("the reorder", async () => {
    const now = await order();
    return now.indexOf(second) > before.indexOf(second);
  });
  await waitFor("the connector to go", () => page.$(".chain-connector").then((found) => found === null));

  await open(second, "tab.trigger");
  await page.click(`${card(second)} input[aria-label="${text("label.enabled")}"]`);
  await confirm();
  await waitFor(
    "the disabled action",
    async () => (await invoke("get_actions")).find((a) => a.id === second).enabled === false,
  );
  await waitFor("the struck-through entry", () =>
    page.$(".chain-path .is-off").then((found) => found !== null),
  );

  await open(first, "tab.trigger");
  await click(page, "label.delete_action", `${card(first)} button`);
  await confirm();
  await waitFor("the deleted action", async () => !(await order()).includes(first));
  await waitFor("the chain to go", () => page.$(".chain-path").then((found) => found === null));

  await invoke("delete_action", { actionId: "paste_plain" });

  await click(page, "label.restore_defaults", ".pane-header button");
  await confirm();
  await waitFor("the restored action", async () => (await order()).includes(first));
  assert.deepEqual(await rawKeys(), []);

  // A restored built-in action's hotkey works at once in another program.
  const file = join(process.env.HOME, "plain.txt");
  writeFileSync(file, "plain");
  const editor = await openInEditor(file);
  editors.push(editor.child);
  xdotool("key", "--clearmodifiers", "ctrl+c", "End");
  xdotool("key", "ctrl+shift+alt+p");
  await waitFor("the plain paste", async () => (await saveEditor(editor)).startsWith("plainplain"), 15_000);
  editor.child.kill();
});

test("choosing a chain on a card keeps the card open where it stood, and pulls the target behind it", async () => {
  const head = "default_paste_as_json";
  const target = "default_remove_empty_lines";
  const chainSelect = `${card(head)} select[aria-label="${text("action.chain_label")}"]`;
  if (!(await page.$(`${card(head)}.is-expanded`))) await page.click(`${card(head)} .editor-card__expand`);
  await click(page, "tab.connections", `${card(head)} .editor-card__tabs button`);
  await page.$eval(chainSelect, (select) => select.scrollIntoView({ block: "center" }));
  const top = () => page.$eval(card(head), (element) => element.getBoundingClientRect().top);
  const before = await top();
  await shoot("editors-chain-before");

  await page.select(chainSelect, target);
  const order = async () => (await invoke("get_actions")).map((a) => a.id);
  await waitFor("the target behind its head", async () => {
    const ids = await order();
    return ids.indexOf(target) === ids.indexOf(head) + 1;
  });
  await waitFor("the cards regrouped", () =>
    page.$$eval(
      "[data-action-id]",
      (cards, wanted) => {
        const ids = cards.map((element) => element.dataset.actionId);
        return ids.indexOf(wanted[1]) === ids.indexOf(wanted[0]) + 1;
      },
      [head, target],
    ),
  );
  await shoot("editors-chain-after");
  assert.ok(await page.$(`${card(head)}.is-expanded`), "the card stays open");
  assert.ok(await page.$(chainSelect), "on the same section");
  assert.ok(Math.abs((await top()) - before) <= 2, `the card stays where it was: ${before} → ${await top()}`);

  const beforeClearing = await top();
  await page.select(chainSelect, "");
  await waitFor("the chain undone", async () => (await action(head)).chained_action_id == null);
  await sleep(300);
  await shoot("editors-chain-cleared");
  assert.ok(await page.$(`${card(head)}.is-expanded`), "the card stays open when the chain is cleared");
  assert.ok(await page.$(chainSelect), "on the same section when the chain is cleared");
  assert.ok(
    Math.abs((await top()) - beforeClearing) <= 2,
    `the card stays where it was when the chain is cleared: ${beforeClearing} → ${await top()}`,
  );
});

test("an edited quick prompt shows in the prompt bar", async () => {
  await click(page, "label.quick_prompts", ".settings-tab");
  await waitFor("the quick prompts", () =>
    page.$(".quick-prompts-tab .editor-card").then((found) => found ?? undefined),
  );
  await page.click(".quick-prompts-tab .editor-card__expand");
  const label = `.quick-prompts-tab input[aria-label="${text("placeholder.quick_prompt_label")}"]`;
  await typeInto(label, "Make it friendlier");
  await page.keyboard.press("Enter");
  await waitFor("the stored label", async () =>
    (await invoke("get_quick_prompts")).some((prompt) => prompt.label === "Make it friendlier"),
  );
  await shoot("editors-quick-prompt");
  assert.deepEqual(await rawKeys(), []);
  await click(page, "label.back");
  const owner = spawn("xclip", ["-selection", "clipboard", "-i"], { stdio: ["pipe", "ignore", "ignore"] });
  owner.stdin.end("Your draft is late again.");
  owners.push(owner);
  await waitFor("the copied text in the preview", () =>
    page.$eval(".clip-preview", (preview) => preview.textContent.includes("Your draft is late again.")),
  );
  await waitFor("the prompt in the prompt bar", () =>
    page.$$eval(".quick-prompt", (all) =>
      all.some((element) => element.textContent.includes("Make it friendlier")),
    ),
  );
  await shoot("editors-prompt-bar");
  assert.deepEqual(faults, []);
});
