// Every number field of the action editor and of the settings, on the real program: a number typed key by
// key without pause is stored as typed, also while the saves of its first digits are still on their way; an
// emptied field followed by a digit is that digit; and a number out of range is brought into range only
// once the field is left.

import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { click, startAtHome, text } from "./main_window.mjs";
import { waitFor } from "./program.mjs";

let program;
let page;
const faults = [];
const invoke = (command, args) =>
  page.evaluate((name, values) => window.shell.invoke(name, values), command, args);
const action = async (id) => (await invoke("get_actions")).find((candidate) => candidate.id === id);
const settings = () => invoke("get_settings");
const card = (id) => `[data-action-id="${id}"]`;

before(async () => {
  ({ program, page } = await startAtHome(faults));
  // The clipboard delivery shows its clearing delay.
  const edited = await action("default_remove_empty_lines");
  await invoke("update_action", {
    actionId: edited.id,
    action: { ...edited, hotkey_execution_mode: "paste_clipboard", clipboard_auto_clear_seconds: 5 },
  });
  await page.click(`[aria-label="${text("label.settings")}"]`);
  await waitFor("the settings", () => page.$(".settings-screen").then((found) => found ?? undefined));
});

after(() => program?.stop());

async function openCard(category, id, tab) {
  await click(page, "label.actions", ".settings-tab");
  await click(page, `label.action_category_${category}`, ".actions-tab .sub-tab");
  await waitFor("the card", () => page.$(card(id)).then((found) => found ?? undefined));
  if (!(await page.$(`${card(id)}.is-expanded`))) await page.click(`${card(id)} .editor-card__expand`);
  await click(page, tab, `${card(id)} .editor-card__tabs button`);
}

async function openSettings(subTab) {
  await click(page, "label.general", ".settings-tab");
  await click(page, `label.subtab_${subTab}`, ".sub-tab");
}

/** Types `value` into the field key by key without pause, then leaves it with Tab or Enter. */
async function typeInto(selector, value, leave = "Tab") {
  const input = await waitFor(selector, () => page.$(selector).then((found) => found ?? undefined));
  await input.evaluate((element) => element.scrollIntoView({ block: "center" }));
  await input.click({ clickCount: 3 });
  await page.keyboard.press("Backspace");
  await input.type(value);
  await page.keyboard.press(leave);
}

const inCard = (id, label) => `${card(id)} input[aria-label="${text(label)}"]`;
const inSettings = (label) => `.settings-screen input[aria-label="${text(label)}"]`;

// Each field: where it is, how to read what is stored, a number to type quickly, one to type after emptying
// the field, and what a number out of range becomes.
const fields = [
  {
    name: "the clipboard clearing of an action",
    again: "3",
    open: () => openCard("transform", "default_remove_empty_lines", "tab.trigger"),
    selector: inCard("default_remove_empty_lines", "label.clipboard_auto_clear_unit"),
    stored: async () => (await action("default_remove_empty_lines")).clipboard_auto_clear_seconds,
    typed: "120",
    beyond: ["900", 300],
  },
  {
    name: "the pop-up duration of an action",
    again: "3",
    open: () => openCard("transform", "default_remove_empty_lines", "tab.overlay"),
    selector: inCard("default_remove_empty_lines", "label.overlay_duration"),
    stored: async () => (await action("default_remove_empty_lines")).overlay_duration_secs,
    typed: "120",
    beyond: ["5000", 999],
  },
  {
    name: "the takes of a speech action",
    again: "2",
    open: () => openCard("stt", "default_tts", "tab.content"),
    selector: inCard("default_tts", "label.num_takes"),
    stored: async () => (await action("default_tts")).audio_gen_config.num_takes,
    typed: "3",
    beyond: ["12", 10],
  },
  {
    name: "the prompt influence of a sound effect",
    again: "0.5",
    open: () => openCard("stt", "default_sfx", "tab.content"),
    selector: inCard("default_sfx", "label.sfx_prompt_influence"),
    stored: async () => (await action("default_sfx")).audio_gen_config.sfx_prompt_influence,
    typed: "0.75",
    beyond: ["4", 1],
  },
  {
    name: "the file name's text length",
    again: "9",
    open: () => openCard("save", "save_to_file", "tab.file_output"),
    selector: inCard("save_to_file", "label.filename_text_max_chars"),
    stored: async () => (await action("save_to_file")).save_file_config.filename_text_max_chars,
    typed: "45",
    beyond: ["300", 100],
  },
  {
    name: "the prompt bar's pop-up duration",
    again: "3",
    open: () => openSettings("promptbar"),
    selector: inSettings("label.overlay_duration"),
    stored: async () => (await settings()).promptbar_overlay_duration_secs,
    typed: "120",
    beyond: ["5000", 999],
  },
  {
    name: "the log's length",
    again: "300",
    open: () => openSettings("logging"),
    selector: inSettings("label.log_max_lines"),
    stored: async () => (await settings()).logging.max_lines,
    typed: "12000",
    beyond: ["50", 100],
  },
  {
    name: "the daily call limit",
    again: "40",
    open: () => openSettings("data"),
    selector: inSettings("label.daily_api_call_limit"),
    stored: async () => (await settings()).safety.daily_api_call_limit,
    typed: "1200",
    beyond: ["5", 10],
  },
  {
    name: "the clipboard clearing of the settings",
    again: "3",
    open: () => openSettings("data"),
    selector: inSettings("label.clipboard_auto_clear"),
    stored: async () => (await settings()).app.clipboard_auto_clear_seconds,
    typed: "120",
    beyond: ["999", 300],
  },
  {
    name: "the length of answers that retry phrases are looked for in",
    again: "60",
    open: () => openSettings("audio"),
    selector: inSettings("label.stt_retry_phrases_max_len"),
    stored: async () => (await invoke("get_user_retry_phrases")).max_response_length,
    typed: "120",
    beyond: ["900", 500],
  },
  {
    name: "the number of history entries",
    again: "7",
    open: () => click(page, "label.history", ".settings-tab"),
    selector: ".history-header input[type=number]",
    stored: async () => (await settings()).history.max_entries,
    typed: "120",
    beyond: ["5000", 999],
  },
];

for (const { name, open, selector, stored, typed, again, beyond } of fields)
  test(`${name}: a quickly typed number is stored as typed, and an out-of-range one only when left`, async () => {
    await open();
    await typeInto(selector, typed);
    await waitFor(`${typed} stored`, async () => (await stored()) === Number(typed));
    assert.equal(await page.$eval(selector, (input) => input.value), typed);

    // Emptied and then typed again, the field is the new number, not one glued to a stand-in.
    const input = await page.$(selector);
    await input.click({ clickCount: 3 });
    await page.keyboard.press("Backspace");
    await input.type(again);
    await page.keyboard.press("Enter");
    await waitFor(`${again} stored`, async () => (await stored()) === Number(again));
    assert.equal(await page.$eval(selector, (input) => input.value), again);

    const [outside, kept] = beyond;
    await typeInto(selector, outside);
    await waitFor(`${outside} brought to ${kept}`, async () => (await stored()) === kept);
    assert.equal(await page.$eval(selector, (input) => input.value), String(kept));
    assert.deepEqual(faults, []);
  });
