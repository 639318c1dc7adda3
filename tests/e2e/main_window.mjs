// What the tests of the main window share: its texts, clicks on them, the display scale and pictures.

import { readFileSync } from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";
import { Program, screenshot, waitFor } from "./program.mjs";

const english = JSON.parse(readFileSync(new URL("../../resources/texts/en.json", import.meta.url), "utf8"));
let texts = english;
export const text = (key) => texts[key] ?? key;

/** Has `text` and the clicks by text speak the language of `file`, a locale file; English with none. */
export function readTextsOf(file) {
  texts = file ? JSON.parse(readFileSync(file, "utf8")) : english;
}

/** Clicks the enabled, visible element (a button unless `selector` says) whose text holds the key's text. */
export async function click(page, key, selector = "button") {
  const wanted = text(key);
  await waitFor(`"${wanted}"`, () =>
    page.evaluate(
      (selector, wanted) => {
        const found = [...document.querySelectorAll(selector)].find(
          (element) =>
            element.textContent.trim().includes(wanted) && !element.disabled && element.offsetParent,
        );
        if (!found) return false;
        found.scrollIntoView({ block: "center" });
        found.click();
        return true;
      },
      selector,
      wanted,
    ),
  );
}

/**
 * Answers a first start's questions, if it asks them: English, and no AI set-up now. The language comes
 * first once the page knows that there are others, which may be before or after the question shows.
 */
export async function declineSetup(page) {
  await waitFor("the first start's questions answered", () =>
    page.evaluate(
      (answers) => {
        if (!document.querySelector(".setup-wizard")) return true;
        const buttons = [...document.querySelectorAll(".setup-wizard button")];
        for (const answer of answers) buttons.find((button) => button.textContent.trim() === answer)?.click();
        return false;
      },
      [text("wizard.lang_no"), text("wizard.no_thanks")],
    ),
  );
}

export async function setScale(page, scale) {
  await page.evaluate(async (scale) => {
    const settings = await window.shell.invoke("get_settings");
    await window.shell.invoke("patch_settings", { patch: { app: { ...settings.app, ui_scale: scale } } });
  }, scale);
  await sleep(800);
}

/** A picture of the screen into the folder BRINDLEWHARF_SHOTS names, once the page's drawing reached it. */
export async function shoot(name) {
  const shots = process.env.BRINDLEWHARF_SHOTS;
  if (!shots) return;
  await sleep(400);
  screenshot(`${shots}/${name}.png`);
}

/**
 * Answers the first start's language offer with English, once the wizard shows its first screen. Where the
 * wizard may not come at all, `timeoutMs` says how long to look for it.
 */
export async function continueInEnglish(page, timeoutMs = 20_000) {
  const first = await waitFor(
    "the wizard's first screen",
    () =>
      page.evaluate(
        (labels) =>
          [...document.querySelectorAll(".setup-wizard button")]
            .map((button) => button.textContent.trim())
            .find((label) => labels.includes(label)) ?? false,
        [text("wizard.lang_no"), text("wizard.no_thanks"), text("wizard.yes_setup")],
      ),
    timeoutMs,
  ).catch(() => undefined);
  if (first !== text("wizard.lang_no")) return;
  await click(page, "wizard.lang_no");
  await waitFor("the wizard's welcome", () =>
    page.evaluate((label) => document.body.textContent.includes(label), text("wizard.no_thanks")),
  );
}

/** Declines the setup wizard if it shows within `timeoutMs`; where it does not come, does nothing. */
export async function declineWizardIfShown(page, timeoutMs = 5000) {
  await continueInEnglish(page, timeoutMs);
  await page.evaluate((label) => {
    for (const button of document.querySelectorAll(".setup-wizard button"))
      if (button.textContent.trim() === label) button.click();
  }, text("wizard.no_thanks"));
}

/** Waits for the first start's setup wizard, declines it in English and waits until it has closed. */
export async function skipWizard(page, timeoutMs = 30_000) {
  await waitFor(
    "the setup wizard",
    () => page.$(".setup-wizard").then((found) => found ?? undefined),
    timeoutMs,
  );
  await continueInEnglish(page);
  await click(page, "wizard.no_thanks");
  await waitFor("the wizard to close", () => page.$(".setup-wizard").then((found) => found === null));
}

/** The chat connection "Local" and the speech connection "Speech" to an OpenAI-shaped service at `endpoint`. */
export const localConnections = (endpoint) => ({
  llm: {
    connection_id: "local",
    display_name: "Local",
    provider_id: "llamacpp",
    capabilities: ["llm"],
    model_id: "m",
    endpoint_url: endpoint,
  },
  stt: {
    connection_id: "speech",
    display_name: "Speech",
    provider_id: "localai",
    capabilities: ["stt"],
    model_id: "whisper-1",
    endpoint_url: endpoint,
  },
});

/**
 * Makes the connection "Loopback" to a local service with `capabilities`, the default for each of them
 * unless `routing` is false. Nothing listens on the endpoint unless the test names its own.
 */
export async function addLoopbackConnection(
  page,
  { capabilities = ["llm", "stt"], endpoint = "http://127.0.0.1:9/v1", routing = true } = {},
) {
  await page.evaluate(
    async (capabilities, endpoint, routing) => {
      const id = "11111111-2222-3333-4444-555555555555";
      await window.shell.invoke("create_connection", {
        connection: {
          connection_id: id,
          display_name: "Loopback",
          provider_id: "openai-compat-local",
          model_id: "m",
          capabilities,
          default_for: capabilities,
          auth_method: "none",
          endpoint_url: endpoint,
          parent_id: null,
          custom_fields: [],
        },
      });
      if (routing)
        for (const capability of capabilities)
          await window.shell.invoke("set_routing_default", { capability, connectionId: id });
    },
    capabilities,
    endpoint,
    routing,
  );
}

/** Makes "Loopback voices", an ElevenLabs connection to a local voice service on `port`, the default for speaking. */
export async function addLoopbackVoices(page, port) {
  await page.evaluate(async (endpoint) => {
    await window.shell.invoke("create_connection", {
      connection: {
        connection_id: "voices",
        display_name: "Loopback voices",
        provider_id: "elevenlabs",
        capabilities: ["tts"],
        model_id: "eleven_multilingual_v2",
        endpoint_url: endpoint,
        default_for: ["tts"],
      },
    });
    await window.shell.invoke("save_connection_secret", {
      connectionId: "voices",
      payload: { secret: "xi-loopback" },
    });
    await window.shell.invoke("set_routing_default", { capability: "tts", connectionId: "voices" });
  }, `http://127.0.0.1:${port}`);
}

/**
 * Starts the program and brings its main window home at scale 1.0, past the set-up wizard; whatever the page
 * logs as an error, or throws, goes to `faults`.
 */
export async function startAtHome(faults) {
  const program = await Program.start();
  const page = await program.page("index.html");
  page.on("console", (message) => message.type() === "error" && faults.push(message.text()));
  page.on("pageerror", (error) => faults.push(String(error)));
  await skipWizard(page);
  await setScale(page, 1.0);
  return { program, page };
}

/** Opens the settings at the tab that `key` names, a button matched by `selector`, and waits for `shown`. */
export async function openSettings(page, key, selector, shown) {
  await page.click(`[aria-label="${text("label.settings")}"]`);
  await click(page, key, selector);
  await waitFor(`the settings at ${key}`, () => page.$(shown).then((found) => found ?? undefined));
}
