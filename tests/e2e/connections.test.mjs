// The connections tab on the real program, driven by clicks and typed keys: each cloud service that brings
// companion connections is added and closed with Done, a custom API starts from a working request, the add
// form closes before a service is chosen, an endpoint pasted with blanks is stored without them, the prompts
// take the form's width and the system prompt takes a prompt from the library, and a number typed quickly is
// stored as typed.

import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { click, openSettings, shoot, startAtHome, text } from "./main_window.mjs";
import { waitFor } from "./program.mjs";

let program;
let page;
const faults = [];
const invoke = (command, args) =>
  page.evaluate((name, values) => window.shell.invoke(name, values), command, args);
const expanded = ".connection-card.is-expanded";
const inForm = (selector) => `${expanded} ${selector}`;
const field = (label, tag = "input") => `${tag}[aria-label="${text(label)}"]`;

before(async () => {
  ({ program, page } = await startAtHome(faults));
  await openSettings(page, "label.connections", ".settings-tab", ".connections-tab");
});

after(() => program?.stop());

/** Closes whatever is open and removes every connection, so that each case starts from none. */
async function startAfresh() {
  const open = await page.$(`${expanded} .connection-card__done`);
  if (open) await open.click();
  await waitFor("no open card", () => page.$(expanded).then((found) => found === null));
  for (const connection of await invoke("get_connections"))
    if (!connection.parent_id) await invoke("delete_connection", { connectionId: connection.connection_id });
  await waitFor("an empty list", () => page.$(".connection-card").then((found) => found === null));
}

/** Opens the add form and chooses the service, as the user does; answers once its card is open. */
async function addThroughTheForm(providerId) {
  await click(page, "label.add_new", ".pane-header button");
  const select = `.connection-add ${field("label.provider", "select")}`;
  await waitFor("the add form", () => page.$(select).then((found) => found ?? undefined));
  await page.select(select, providerId);
  await waitFor("the new connection's card", () => page.$(expanded).then((found) => found ?? undefined));
}

/** Replaces the text of the field with `value`, typed key by key without pause, and leaves the field. */
async function typeInto(selector, value) {
  const input = await waitFor(selector, () => page.$(selector).then((found) => found ?? undefined));
  await input.evaluate((element) => element.scrollIntoView({ block: "center" }));
  await input.click({ clickCount: 3 });
  await page.keyboard.press("Backspace");
  await input.type(value);
  await page.keyboard.press("Tab");
}

/** What the preset makes each connection the default for: a child's claim, else the parent's own. */
function routingOf(preset, parent, children) {
  const holders = {};
  for (const capability of ["llm", "stt", "vision", "tts", "sts"]) {
    const claims = preset.child_presets
      .map((child, at) => ({ child, connection: children[at] }))
      .filter(({ child, connection }) => connection && child.default_for.includes(capability))
      .sort((a, b) => b.child.default_priority - a.child.default_priority);
    if (claims.length) holders[capability] = claims[0].connection.connection_id;
    else if (parent.capabilities.includes(capability)) holders[capability] = parent.connection_id;
  }
  return holders;
}

const withoutDefaults = (connections) => connections.map(({ default_for: _ignored, ...rest }) => rest);

test("each cloud service with companions keeps, after Done, exactly what its preset made", async () => {
  const presets = (await invoke("get_providers")).filter(
    (preset) => preset.provider_class === "cloud" && preset.child_presets.length > 0,
  );
  assert.ok(presets.length >= 3, "OpenAI, Google and Mistral bring companions");
  for (const preset of presets) {
    await startAfresh();
    await addThroughTheForm(preset.provider_id);
    const made = await waitFor(`${preset.provider_id}'s companions`, async () => {
      const connections = await invoke("get_connections");
      return connections.length === preset.child_presets.length + 1 && connections;
    });
    await shoot(`connections-${preset.provider_id}-added`);
    await page.click(`${expanded} .connection-card__done`);
    await waitFor("the card to close", () => page.$(expanded).then((found) => found === null));
    await sleep(300);

    const kept = await invoke("get_connections");
    const parent = kept.find((connection) => !connection.parent_id);
    const children = preset.child_presets.map((child) =>
      kept.find((connection) => connection.parent_id && connection.model_id === child.model_id),
    );
    const taken = new Set(children.flatMap((child) => child.capabilities));
    assert.deepEqual(
      parent.capabilities,
      preset.capabilities.filter((capability) => !taken.has(capability)),
      `${preset.provider_id}: the parent keeps only what no companion took`,
    );
    assert.deepEqual(
      withoutDefaults(kept),
      withoutDefaults(made),
      `${preset.provider_id}: Done changed nothing`,
    );

    const holders = routingOf(preset, parent, children);
    const routing = (await invoke("get_settings")).routing_defaults;
    for (const [capability, holder] of Object.entries(holders))
      assert.equal(
        routing[`default_${capability}_connection_id`],
        holder,
        `${preset.provider_id} ${capability}`,
      );
    for (const connection of kept)
      assert.deepEqual(
        [...connection.default_for].sort(),
        Object.keys(holders)
          .filter((capability) => holders[capability] === connection.connection_id)
          .sort(),
        `${preset.provider_id}: ${connection.display_name} is the default for what it serves`,
      );
  }
});

test("a new custom API connection starts from the working request that its badge promises", async () => {
  await startAfresh();
  await addThroughTheForm("custom_api");
  const preset = await invoke("get_default_custom_api_config");
  const stored = await waitFor("the stored request", async () => {
    const [connection] = await invoke("get_connections");
    return connection?.custom_api_config?.steps?.length ? connection.custom_api_config : undefined;
  });
  assert.deepEqual(stored, preset);
  await waitFor("the step in the editor", () =>
    page.$eval(inForm(".capi-editor"), (editor) => editor.querySelectorAll(".capi-step").length > 0),
  );
  await shoot("connections-custom-api");

  // The step's time-out and its loop's rounds, typed quickly, are stored once the editor is left.
  await click(page, "customApi.advanced", `${expanded} .capi-advanced__toggle`);
  await typeInto(inForm(field("customApi.timeout")), "120");
  await click(page, "customApi.loop.enable", `${expanded} .capi-check`);
  await typeInto(inForm(field("customApi.loop.maxIterations")), "25");
  await page.click(inForm(field("label.connection_name")));
  await waitFor("the step's numbers stored", async () => {
    const [step] = (await invoke("get_connections"))[0].custom_api_config.steps;
    return step.timeout_secs === 120 && step.loop_config?.max_iterations === 25;
  });
});

test("the add form closes before a service is chosen, and makes nothing", async () => {
  await startAfresh();
  await click(page, "label.add_new", ".pane-header button");
  await waitFor("the add form", () => page.$(".connection-add").then((found) => found ?? undefined));
  await click(page, "label.cancel_edit", ".connection-add button");
  await waitFor("the form to close", () => page.$(".connection-add").then((found) => found === null));
  assert.deepEqual(await invoke("get_connections"), []);
});

test("an endpoint pasted with blanks is stored and shown without them", async () => {
  await startAfresh();
  await addThroughTheForm("openai-compat-local");
  const endpoint = inForm(field("label.endpoint_url"));
  await typeInto(endpoint, "  http://127.0.0.1:9/v1  ");
  await waitFor("the stored endpoint", async () => {
    const [connection] = await invoke("get_connections");
    return connection.endpoint_url === "http://127.0.0.1:9/v1";
  });
  assert.equal(await page.$eval(endpoint, (input) => input.value), "http://127.0.0.1:9/v1");
});

test("the prompts take the form's width, and the system prompt takes a prompt picked from the library", async () => {
  await startAfresh();
  await addThroughTheForm("openai-compat-local");
  const before = (await invoke("get_connections"))[0].system_prompt;
  const prompt = inForm(`textarea[aria-label="${text("placeholder.system_prompt")}"]`);
  await waitFor("the system prompt", () => page.$(prompt).then((found) => found ?? undefined));

  // The system, prompt-bar and chat prompts each take the form's whole width, not a column beside a label.
  const formWidth = await page.$eval(inForm(".connection-form"), (form) => {
    const style = getComputedStyle(form);
    return form.clientWidth - Number.parseFloat(style.paddingLeft) - Number.parseFloat(style.paddingRight);
  });
  for (const key of [
    "placeholder.system_prompt",
    "placeholder.system_prompt_promptbar",
    "placeholder.system_prompt_chat",
  ]) {
    const width = await page.$eval(
      inForm(`textarea[aria-label="${text(key)}"]`),
      (area) => area.getBoundingClientRect().width,
    );
    assert.ok(
      width >= 0.9 * formWidth,
      `${key} is ${Math.round(width)} px wide in a form of ${Math.round(formWidth)} px`,
    );
  }
  await click(page, "label.prompt_library", `${expanded} .prompt-block button`);
  const entry = await waitFor("an entry of the library", () =>
    page.$(`${expanded} .pl-entry__pick`).then((found) => found ?? undefined),
  );
  await shoot("connections-prompt-library");
  await entry.click();
  const picked = await waitFor("the picked prompt stored", async () => {
    const [connection] = await invoke("get_connections");
    return connection.system_prompt !== before && connection.system_prompt;
  });
  await waitFor("the picked prompt shown", () =>
    page.$eval(prompt, (area, text) => area.value === text, picked),
  );
  assert.equal(await page.$(`${expanded} .pl-entry__pick`), null, "the library closes");
});

test("numbers typed quickly into the connection's fields are stored as typed", async () => {
  await startAfresh();
  await addThroughTheForm("ollama");
  const stored = async (key) => (await invoke("get_connections"))[0][key];
  for (const [label, key, typed] of [
    ["label.max_completion_tokens", "max_completion_tokens", "120"],
    ["label.keep_alive_minutes", "keep_alive_minutes", "120"],
    ["label.max_completion_tokens", "max_completion_tokens", "4096"],
  ]) {
    await typeInto(inForm(field(label)), typed);
    await waitFor(`${key} stored as ${typed}`, async () => (await stored(key)) === Number(typed));
    assert.equal(await page.$eval(inForm(field(label)), (input) => input.value), typed);
  }
  // Emptied, the token limit goes; an out-of-range number is brought into range when the field is left.
  await typeInto(inForm(field("label.max_completion_tokens")), "");
  await waitFor("no token limit", async () => (await stored("max_completion_tokens")) == null);
  await typeInto(inForm(field("label.keep_alive_minutes")), "99999");
  await waitFor("the longest keep-alive", async () => (await stored("keep_alive_minutes")) === 1440);
  assert.deepEqual(faults, []);
});
