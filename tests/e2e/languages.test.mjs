// The languages of the interface: every built-in one is offered under its own name, and a change of
// language in the settings reaches every open window, the overlays included, in the right direction.
// BRINDLEWHARF_SHOTS names a folder for a picture of the settings in one language of each script.

import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { after, before, test } from "node:test";
import { click, readTextsOf, shoot, skipWizard } from "./main_window.mjs";
import { Program, pageByHash, waitFor } from "./program.mjs";

const textsFolder = new URL("../../resources/texts/", import.meta.url);
const readTable = (file) => JSON.parse(readFileSync(new URL(file, textsFolder), "utf8"));
const english = readTable("en.json");
const translations = Object.fromEntries(
  readdirSync(new URL("translations/", textsFolder)).map((file) => [
    file.replace(/\.json$/, ""),
    readTable(`translations/${file}`),
  ]),
);

let program;
let main;

before(async () => {
  program = await Program.start();
  main = await program.mainPage();
  await skipWizard(main);
});

after(() => program?.stop());

test("the languages are English and the 56 built-in ones, each under its own name", async () => {
  const listed = await main.evaluate(() => window.shell.invoke("get_available_languages"));
  assert.equal(listed.length, 57);
  assert.deepEqual(listed[0], { code: "en", name: "English" });
  assert.deepEqual(
    Object.fromEntries(listed.slice(1).map(({ code, name }) => [code, name])),
    Object.fromEntries(
      Object.entries(translations).map(([code, table]) => [code, table["_meta.display_name"]]),
    ),
  );
});

/** Every whole text that a page shows: its text nodes and the texts of its inputs and buttons' labels. */
const shownTexts = (page) =>
  page.evaluate(() => {
    const found = new Set();
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    while (walker.nextNode()) found.add(walker.currentNode.textContent.trim());
    for (const element of document.querySelectorAll("[placeholder], [title], [aria-label]"))
      for (const name of ["placeholder", "title", "aria-label"])
        found.add(element.getAttribute(name)?.trim());
    found.delete("");
    found.delete(undefined);
    return [...found];
  });

/** Every text of the user's actions and prompts, which keep the words they were made with. */
const storedTexts = () =>
  main.evaluate(async () => {
    const found = new Set();
    const collect = (value) => {
      if (typeof value === "string") found.add(value);
      else if (value && typeof value === "object") Object.values(value).forEach(collect);
    };
    for (const command of ["get_actions", "get_prompt_library", "get_quick_prompts"])
      collect(await window.shell.invoke(command));
    return [...found];
  });

/** The interface's English texts that a window shows whole, each with the keys that have that text. */
async function englishShown(page) {
  const stored = new Set(await storedTexts());
  const shown = new Set(await shownTexts(page));
  const keysOf = new Map();
  for (const [key, value] of Object.entries(english))
    if (shown.has(value) && !stored.has(value) && value.length > 2)
      keysOf.set(value, [...(keysOf.get(value) ?? []), key]);
  return keysOf;
}

async function openGeneralSettings() {
  if (!(await main.$(".settings-screen")))
    await main.evaluate(() => document.querySelector(".title-bar__buttons button")?.click());
  await waitFor("the settings", () => main.$(".settings-screen").then((element) => element !== null));
  await click(main, "label.general", ".settings-tab");
  await click(main, "label.subtab_general", ".sub-tab");
}

/** Picks `language` in the settings' list of languages, as the user does. */
async function chooseLanguage(language) {
  await openGeneralSettings();
  const index = await waitFor("the list of languages", () =>
    main.$$eval("select", (lists) => {
      const at = lists.findIndex((list) => list.querySelector('option[value="fi"]'));
      return at < 0 ? undefined : at;
    }),
  );
  await (await main.$$("select"))[index].select(language);
  // Languages that share a script (Japanese and Chinese) cannot tell the old texts from the new.
  await waitFor(`the page in ${language}`, () =>
    main.evaluate((language) => document.documentElement.lang === language, language),
  );
  readTextsOf(language === "en" ? undefined : `${process.env.HOME}/.brindlewharf/locales/${language}.json`);
}

// A language of each script, the characters of the script, and the font that must draw them. Han
// characters take the form that the language writes, so Japanese text asks for the Japanese font.
const scripts = [
  ["ru", /[\u0400-\u04ff]/, "Noto Sans"],
  ["el", /[\u0370-\u03ff]/, "Noto Sans"],
  ["ar", /[\u0600-\u06ff]/, "Noto Sans Arabic"],
  ["he", /[\u0590-\u05ff]/, "Noto Sans Hebrew"],
  ["hi", /[\u0900-\u097f]/, "Noto Sans Devanagari"],
  ["bn", /[\u0980-\u09ff]/, "Noto Sans Bengali"],
  ["ta", /[\u0b80-\u0bff]/, "Noto Sans Tamil"],
  ["te", /[\u0c00-\u0c7f]/, "Noto Sans Telugu"],
  ["th", /[\u0e00-\u0e7f]/, "Noto Sans Thai"],
  ["ja", /[\u3040-\u30ff\u4e00-\u9fff]/, "Noto Sans CJK JP"],
  ["zh", /[\u4e00-\u9fff]/, "Noto Sans CJK SC"],
  ["zh-Hant", /[\u4e00-\u9fff]/, "Noto Sans CJK TC"],
  ["ko", /[\uac00-\ud7af]/, "Noto Sans CJK KR"],
];

/** The texts in `script` that the page draws without `font`, and how many texts in it it draws. */
async function drawnWithout(script, font) {
  const marked = await main.evaluate((source) => {
    const script = new RegExp(source);
    let count = 0;
    for (const element of document.querySelectorAll("body *"))
      if (
        element.offsetParent &&
        [...element.childNodes].some((node) => node.nodeType === 3 && script.test(node.textContent))
      )
        element.setAttribute("data-script-probe", String(count++));
    return count;
  }, script.source);
  const session = await main.createCDPSession();
  try {
    await session.send("DOM.enable");
    await session.send("CSS.enable");
    const { root } = await session.send("DOM.getDocument", { depth: -1 });
    const { nodeIds } = await session.send("DOM.querySelectorAll", {
      nodeId: root.nodeId,
      selector: "[data-script-probe]",
    });
    const wrong = [];
    for (const nodeId of nodeIds) {
      const { fonts } = await session.send("CSS.getPlatformFontsForNode", { nodeId });
      if (!fonts.some((used) => used.familyName === font)) {
        const { outerHTML } = await session.send("DOM.getOuterHTML", { nodeId });
        wrong.push(`${outerHTML.slice(0, 80)} in ${fonts.map((used) => used.familyName).join(", ")}`);
      }
    }
    return { count: marked, wrong };
  } finally {
    await main.evaluate(() => {
      for (const element of document.querySelectorAll("[data-script-probe]"))
        element.removeAttribute("data-script-probe");
    });
    await session.detach();
  }
}

/** What `drawnWithout` finds once the page shows more than `least` texts in the script. */
const drawnOnceShown = (script, font, least) =>
  waitFor(`more than ${least} texts in the script`, async () => {
    const found = await drawnWithout(script, font);
    return found.count > least && found.wrong;
  });

for (const [language, script, font] of scripts)
  test(`the home view and the settings in ${translations[language]["_meta.display_name"]} are drawn in ${font}`, async () => {
    await chooseLanguage(language);
    const inSettings = await drawnOnceShown(script, font, 10);
    await shoot(`languages-${language}-settings`);
    await click(main, "label.back", ".settings-header button");
    await waitFor("the home view", () => main.$(".prompt-zone").then((element) => element !== null));
    const atHome = await drawnOnceShown(script, font, 3);
    await shoot(`languages-${language}-home`);
    assert.deepEqual([...inSettings, ...atHome], []);
  });

test("a change of language reaches every open window, in the language's direction", async () => {
  await chooseLanguage("en");
  await main.evaluate(async () => {
    await window.shell.invoke("show_pl_overlay_at", { cursorX: 300, cursorY: 200 });
    await window.shell.invoke("show_chat_overlay", { conversationId: null, durationSecs: 0 });
    await window.shell.invoke("show_result_overlay", { text: "42", position: "cursor", durationSecs: 0 });
  });
  const windows = {
    main,
    "prompt library": await pageByHash(program, "#prompt-overlay"),
    chat: await pageByHash(program, "#chat-overlay"),
    result: await pageByHash(program, "#result-overlay"),
  };
  const before = {};
  for (const [name, page] of Object.entries(windows))
    before[name] = await waitFor(`the ${name} window's own texts in English`, async () => {
      if (!(await page.evaluate(() => document.documentElement.lang === "en"))) return false;
      const shown = await englishShown(page);
      return shown.size >= 2 && shown;
    });

  for (const [language, direction] of [
    ["de", "ltr"],
    ["ar", "rtl"],
    ["en", "ltr"],
  ]) {
    await chooseLanguage(language);
    const table = language === "en" ? english : translations[language];
    for (const [name, page] of Object.entries(windows)) {
      /** What the window does not show yet in the language: its direction, or texts by their English. */
      const missing = async () => {
        const root = await page.evaluate(
          () => `${document.documentElement.lang} ${document.documentElement.dir}`,
        );
        const shown = new Set(await shownTexts(page));
        // Where two keys share an English text, either one's translation will do; a text that no language
        // translates, such as the version, stays as it is.
        const untranslated = [...before[name]]
          .filter(([, keys]) => !keys.some((key) => shown.has(table[key] ?? english[key])))
          .map(([text]) => text);
        return root === `${language} ${direction}` ? untranslated : [root, ...untranslated];
      };
      await waitFor(`the ${name} window in ${language}`, async () => (await missing()).length === 0).catch(
        async () => assert.deepEqual(await missing(), [], `the ${name} window in ${language}`),
      );
    }
    await shoot(`languages-windows-${language}`);
  }
});
