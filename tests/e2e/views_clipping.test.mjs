// Every view of the main window at the scales 1.0, 1.4 and 2.0, in English and in a language whose texts are
// all half as long again: nothing is cut off or pushed out of the window, no view shows a raw locale key, and
// no page writes an error to its console. BRINDLEWHARF_SHOTS names a folder for a picture of each view.

import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { addLoopbackConnection, click, readTextsOf, shoot, skipWizard, text } from "./main_window.mjs";
import { dataDir, ourWindowsOnScreen, Program, waitFor, xdotool } from "./program.mjs";

const english = JSON.parse(readFileSync(new URL("../../resources/texts/en.json", import.meta.url), "utf8"));
const longLanguage = "en-long";

/**
 * Every text that the program serves in English half as long again, in words that can wrap; addresses and
 * names stay as they are.
 */
function longTexts() {
  const served = JSON.parse(readFileSync(join(dataDir(), "locales", "en.json"), "utf8"));
  const padded = { "_meta.display_name": "English, long" };
  for (const [key, value] of Object.entries(served)) {
    if (key.startsWith("_meta.")) continue;
    if (/_url$|^feedback\.email|^app\.(name|version)$/.test(key) || value.length === 0) continue;
    const extra = Math.ceil(value.length / 2);
    padded[key] = `${value} ${"Wide "
      .repeat(Math.ceil(extra / 5))
      .slice(0, extra)
      .trim()}`;
  }
  return padded;
}

let program;
let page;
const faults = [];

before(async () => {
  program = await Program.start();
  page = await program.page("index.html");
  page.on("console", (message) => message.type() === "error" && faults.push(message.text()));
  page.on("pageerror", (error) => faults.push(String(error)));
  await waitFor("the home view", () => page.$(".prompt-zone").then((element) => element !== null), 30_000);
  await waitFor("the setup wizard", () => page.$(".setup-wizard").then((element) => element ?? undefined));
  await shoot("views-wizard");
  await skipWizard(page);
  writeFileSync(join(dataDir(), "locales", `${longLanguage}.json`), JSON.stringify(longTexts()));
  await addLoopbackConnection(page, { routing: false });
  // A cloud service with its key help, and a user-defined service with its request editor.
  await page.evaluate(async () => {
    const custom_api_config = await window.shell.invoke("get_default_custom_api_config");
    for (const [connection_id, provider_id, extra] of [
      ["cloud", "openai", {}],
      ["custom", "custom_api", { custom_api_config }],
    ])
      await window.shell.invoke("create_connection", {
        connection: {
          connection_id,
          display_name: provider_id,
          provider_id,
          model_id: "",
          capabilities: ["llm"],
          default_for: [],
          ...extra,
        },
      });
  });
  await page.evaluate(async () => {
    const actions = await window.shell.invoke("get_actions");
    const edited = actions.find((action) => action.id === "default_remove_empty_lines");
    await window.shell.invoke("update_action", {
      actionId: edited.id,
      action: {
        ...edited,
        hotkey_execution_mode: "paste_clipboard",
        clipboard_auto_clear_seconds: 3,
        chained_action_id: "default_paste_as_markdown",
      },
    });
  });
});

after(() => program?.stop());

async function setLook(scale, language) {
  await page.evaluate(
    async (scale, language) => {
      const settings = await window.shell.invoke("get_settings");
      await window.shell.invoke("patch_settings", {
        patch: { app: { ...settings.app, ui_scale: scale, language } },
      });
      await window.shell.emit("refresh");
    },
    scale,
    language,
  );
  readTextsOf(language === "en" ? undefined : join(dataDir(), "locales", `${language}.json`));
  await sleep(1000);
}

/** What a view shows wrongly: raw keys and placeholders, cut texts, and parts out of the window. */
const keyPrefixes = [...new Set(Object.keys(english).map((key) => key.split(".")[0]))];
const problems = () =>
  page.evaluate((prefixes) => {
    const found = [];
    const describe = (element) =>
      `${element.tagName.toLowerCase()}.${[...element.classList].join(".")} "${element.textContent.trim().slice(0, 40)}"`;
    // A one-line field too narrow for its example shows only the start of it.
    const measure = document.createElement("canvas").getContext("2d");
    for (const input of document.querySelectorAll("input[placeholder]")) {
      const shown = input.offsetParent || getComputedStyle(input).position === "fixed";
      if (!shown || input.value || input.type === "number") continue;
      const style = getComputedStyle(input);
      measure.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const room = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      if (measure.measureText(input.placeholder).width > room + 1)
        found.push(`placeholder cut: ${describe(input)} "${input.placeholder.slice(0, 40)}"`);
    }
    for (const element of document.querySelectorAll("body *")) {
      if (!element.offsetParent && getComputedStyle(element).position !== "fixed") continue;
      const own = [...element.childNodes].some((node) => node.nodeType === 3 && node.textContent.trim());
      if (!own) continue;
      const words = element.textContent.trim();
      if (/^[a-z_]+(\.[a-z_0-9]+)+$/.test(words) && prefixes.includes(words.split(".")[0]))
        found.push(`raw key: ${describe(element)}`);
      // The file output section names the variables of a file name template, braces and all; a user-defined
      // service's request names its variables in double braces.
      if (/(?<!\{)\{[a-z_]+\}(?!\})/.test(words) && !element.closest(".file-output"))
        found.push(`unfilled placeholder: ${describe(element)}`);
      const style = getComputedStyle(element);
      // A text that ends in "…" by design is shortened, not cut.
      const shortened = style.textOverflow === "ellipsis";
      // Hidden overflow cuts a text off; visible overflow lets it spill over what stands beside it.
      if (!shortened && style.display !== "inline" && element.scrollWidth > element.clientWidth + 1)
        found.push(`${style.overflowX === "visible" ? "spills over" : "cut off"}: ${describe(element)}`);
      const box = element.getBoundingClientRect();
      if (box.width > 0 && (box.right > window.innerWidth + 1 || box.left < -1))
        found.push(
          `outside the window: ${describe(element)} ${Math.round(box.left)}..${Math.round(box.right)}`,
        );
    }
    return found;
  }, keyPrefixes);

const generalSubTabs = ["general", "appearance", "audio", "hotkeys", "chat", "promptbar", "logging", "data"];
/** Windows of ours that reach past the screen's edge, where their lower or right part cannot be seen. */
function offScreen() {
  const [width, height] = xdotool("getdisplaygeometry").toString().trim().split(" ").map(Number);
  return ourWindowsOnScreen()
    .filter(
      (window) =>
        window.x < 0 || window.y < 0 || window.x + window.width > width || window.y + window.height > height,
    )
    .map((window) => `window off the screen: ${window.width}x${window.height} at ${window.x},${window.y}`);
}

/** Opens an action's card in the actions tab on one of its sections. */
async function openCard(category, id, tab) {
  await click(page, "label.actions", ".settings-tab");
  await click(page, `label.action_category_${category}`, ".actions-tab .sub-tab");
  const card = `[data-action-id="${id}"]`;
  await waitFor("the card", () => page.$(card).then((element) => element ?? undefined));
  if (!(await page.$(`${card}.is-expanded`))) await page.click(`${card} .editor-card__expand`);
  await click(page, tab, `${card} .editor-card__tabs button`);
  await page.$eval(`${card} .editor-card__tabs`, (tabs) => tabs.scrollIntoView({ block: "start" }));
}

// Each section of the editor once, on a card that fills it: the regex editor with its help and its templates,
// delivery through the clipboard with its clearing, a chain, speech, sound and file output.
const editorCards = [
  ["transform", "default_remove_empty_lines", "tab.trigger"],
  [
    "transform",
    "default_remove_empty_lines",
    "tab.content",
    async () => {
      await page.click(`[data-action-id="default_remove_empty_lines"] .regex-editor__help-btn`);
      await page.$eval(".regex-help", (help) => help.scrollIntoView({ block: "start" }));
    },
    "help",
  ],
  [
    "transform",
    "default_remove_empty_lines",
    "tab.content",
    () => click(page, "aw.regex_templates_button", `[data-action-id="default_remove_empty_lines"] button`),
    "templates",
  ],
  ["transform", "default_remove_empty_lines", "tab.overlay"],
  ["transform", "default_remove_empty_lines", "tab.connections"],
  ["ai", "default_rewrite_en", "tab.content"],
  ["ai", "default_rewrite_en", "tab.connections"],
  ["stt", "stt_paste", "tab.content"],
  ["stt", "default_tts", "tab.content"],
  ["stt", "default_tts", "tab.file_output"],
  ["save", "save_to_file", "tab.file_output"],
];

const connectionNames = {
  "11111111-2222-3333-4444-555555555555": "Loopback",
  cloud: "openai",
  custom: "custom_api",
};

const views = [
  ["home", async () => {}],
  ...generalSubTabs.map((subTab) => [
    `settings-${subTab}`,
    async () => {
      await click(page, `label.subtab_${subTab}`, ".sub-tab");
    },
  ]),
  ["settings-actions", () => click(page, "label.actions", ".settings-tab")],
  ["settings-quick-prompts", () => click(page, "label.quick_prompts", ".settings-tab")],
  [
    "settings-appearance-pl",
    async () => {
      await click(page, "label.subtab_appearance", ".sub-tab");
      await click(page, "label.popup_section_pl", ".appearance-tab .sub-tab");
    },
  ],
  ...editorCards.map(([category, id, tab, extra, what = tab.slice(4)]) => [
    `editor-${id}-${what}`,
    async () => {
      await openCard(category, id, tab);
      await extra?.();
    },
  ]),
  [
    "editor-quick-prompt",
    async () => {
      await click(page, "label.quick_prompts", ".settings-tab");
      await page.click(".quick-prompts-tab .editor-card__expand");
      await click(page, "tab.content", ".quick-prompts-tab .editor-card button");
      await page.$eval(".quick-prompts-tab .editor-card", (card) => card.scrollIntoView({ block: "start" }));
    },
  ],
  ...["define", "summary"].map((step) => [
    `editor-wizard-${step}`,
    async () => {
      await click(page, "label.actions", ".settings-tab");
      await click(page, "aw.title", ".pane-header button");
      await click(page, "aw.type_ai_title", ".aw-type-card");
      await click(page, "aw.ai_template_translate", ".aw-templates button");
      if (step === "summary") for (let at = 0; at < 6; at += 1) await click(page, "aw.next");
    },
  ]),
  ["settings-connections", () => click(page, "label.connections", ".settings-tab")],
  ...[
    ["local", "11111111-2222-3333-4444-555555555555"],
    ["cloud", "cloud"],
    ["custom", "custom"],
  ].map(([what, id]) => [
    `editor-connection-${what}`,
    async () => {
      await click(page, "label.connections", ".settings-tab");
      const cards = await waitFor("the connection cards", async () => {
        const found = await page.$$(".connection-card");
        return found.length >= 3 && found;
      });
      for (const candidate of cards)
        if (
          (await candidate.$eval(".connection-card__name", (name) => name.textContent)) ===
          connectionNames[id]
        )
          await candidate.$eval(".connection-card__expand", (bar) => bar.click());
      await waitFor(`${connectionNames[id]}'s open card`, () =>
        page
          .$eval(".connection-card.is-expanded .connection-card__name", (name) => name.textContent)
          .then((name) => name === connectionNames[id]),
      );
      await page.$eval(".connection-card.is-expanded textarea", (area) =>
        area.scrollIntoView({ block: "start" }),
      );
    },
  ]),
  [
    "editor-connection-add",
    async () => {
      await click(page, "label.connections", ".settings-tab");
      await click(page, "label.add_new", ".pane-header button");
      const form = await waitFor("the add form", () =>
        page.$(".connection-add").then((found) => found ?? undefined),
      );
      await form.evaluate((element) => element.scrollIntoView({ block: "start" }));
    },
  ],
  ["settings-history", () => click(page, "label.history", ".settings-tab")],
  ["about", () => click(page, "about.title", ".settings-header button")],
];

async function openView(name, show) {
  await page.keyboard.press("Escape");
  if (name === "home") {
    if (await page.$(".settings-screen")) await click(page, "label.back", ".settings-header button");
  } else {
    if (!(await page.$(".settings-screen")))
      await page.evaluate(
        (name) => document.querySelector(`.title-bar__buttons [aria-label="${name}"]`)?.click(),
        await page.evaluate(() =>
          document.querySelector(".title-bar__buttons button")?.getAttribute("aria-label"),
        ),
      );
    await waitFor("the settings", () => page.$(".settings-screen").then((element) => element !== null));
    if (generalSubTabs.some((subTab) => name.startsWith(`settings-${subTab}`)))
      await click(page, "label.general", ".settings-tab");
  }
  await show();
  await sleep(500);
}

test("the check sees a text that spills out of its box, or out of the window", async () => {
  await page.evaluate(() => {
    const probe = document.createElement("div");
    probe.id = "probe";
    probe.style.cssText = "position: fixed; top: 0; left: 520px; width: 40px; white-space: nowrap";
    probe.textContent = "A text far too long for its box";
    const field = document.createElement("input");
    field.id = "probe-field";
    field.placeholder = "An example far too long for its field";
    field.style.cssText = "position: fixed; top: 40px; left: 0; width: 60px";
    document.body.append(probe, field);
  });
  const found = await problems();
  await page.evaluate(() => {
    document.getElementById("probe").remove();
    document.getElementById("probe-field").remove();
  });
  assert.equal(
    found.filter((problem) => problem.includes("A text far too long")).length,
    2,
    found.join("\n"),
  );
  assert.ok(
    found.some((problem) => problem.startsWith("placeholder cut: input")),
    found.join("\n"),
  );
});

const everyScale = [1, 1.4, 2];
for (const [language, label, scales] of [
  ["en", "English", everyScale],
  [longLanguage, "texts half as long again", everyScale],
  // Long compounds, long words, other scripts and the other direction; the editors' three at every scale.
  ["de", "German", everyScale],
  ["fi", "Finnish", [1]],
  ["ja", "Japanese", everyScale],
  ["hi", "Hindi", [1]],
  ["ar", "Arabic", everyScale],
])
  test(`every view at ${scales.length > 1 ? "every scale" : "the usual scale"}, in ${label}`, async () => {
    const found = [];
    for (const scale of scales) {
      await setLook(scale, language);
      for (const [name, show] of views) {
        await openView(name, show);
        for (const problem of [...(await problems()), ...offScreen()])
          found.push(`${scale} ${name}: ${problem}`);
        await shoot(`views-${language}-${scale}-${name}`);
      }
    }
    assert.deepEqual(found, []);
    assert.deepEqual(faults, []);
  });

/** The setup wizard's button whose whole text is the key's, clicked if `press`; whether it is shown. */
const wizardButton = (key, press) =>
  page.evaluate(
    (label, press) => {
      const found = [...document.querySelectorAll(".setup-wizard button")].find(
        (button) => button.textContent.trim() === label && !button.disabled,
      );
      if (press) found?.click();
      return found !== undefined;
    },
    text(key),
    press,
  );

/** Clicks the setup wizard's button with the key's text, once it shows, and lets the next screen draw. */
async function clickInWizard(key) {
  await waitFor(`"${text(key)}" in the wizard`, () => wizardButton(key, true));
  await sleep(300);
}

/** What each screen of the setup wizard shows wrongly, as the user walks to a service's key and back out. */
async function wizardProblems(language) {
  const found = [];
  const look = async (name) => {
    await sleep(500);
    for (const problem of [...(await problems()), ...offScreen()]) found.push(`wizard ${name}: ${problem}`);
    await shoot(`views-${language}-wizard-${name}`);
  };
  await openView("settings-connections", () => click(page, "label.connections", ".settings-tab"));
  await click(page, "wizard.relaunch_button", ".pane-header button");
  // The first screen is the language offer or the welcome, once the wizard knows which.
  const offersLanguage = await waitFor("the setup wizard's first screen", async () =>
    (await wizardButton("wizard.lang_no", false))
      ? "yes"
      : (await wizardButton("wizard.yes_setup", false)) && "no",
  );
  if (offersLanguage === "yes") {
    await look("language");
    await clickInWizard("wizard.lang_no");
  }
  await look("welcome");
  await clickInWizard("wizard.yes_setup");
  if (await wizardButton("wizard.whisper_skip", false)) {
    await look("speech");
    await clickInWizard("wizard.whisper_skip");
  }
  await look("providers");
  await page.click(".setup-wizard .provider-card:not(:disabled)");
  await look("key");
  await clickInWizard("wizard.back");
  await clickInWizard("wizard.back");
  await clickInWizard("wizard.no_thanks");
  await waitFor("the wizard to close", () => page.$(".setup-wizard").then((element) => element === null));
  return found;
}

test("the setup wizard's screens at the usual scale, in English and the five languages", async () => {
  const found = [];
  for (const language of ["en", "de", "fi", "ja", "hi", "ar"]) {
    await setLook(1, language);
    found.push(...(await wizardProblems(language)).map((problem) => `${language} ${problem}`));
  }
  assert.deepEqual(found, []);
  assert.deepEqual(faults, []);
});

test("the home view's texts are the chosen language's", async () => {
  await setLook(1.4, longLanguage);
  await openView("home", async () => {});
  const shown = await page.evaluate(() => document.body.textContent);
  assert.ok(shown.includes(`${english["label.prompt_library"]} Wide`), "a padded text is shown");
  await setLook(1.4, "en");
});
