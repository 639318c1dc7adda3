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
