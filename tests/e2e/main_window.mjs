// What the tests of the main window share: its texts, clicks on them, the display scale and pictures.

import { readFileSync } from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";
import { screenshot, waitFor } from "./program.mjs";

const texts = JSON.parse(readFileSync(new URL("../../resources/texts/en.json", import.meta.url), "utf8"));
export const text = (key) => texts[key] ?? key;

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
