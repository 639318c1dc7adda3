// The appearance settings on the real program: scale, transparency and colours chosen with the mouse and the
// keyboard reach the main window at once and an overlay when it next shows.

import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { click, openSettings, setScale, shoot, startAtHome, text } from "./main_window.mjs";
import { waitFor } from "./program.mjs";

let program;
let page;
const faults = [];
const settings = () => page.evaluate(() => window.shell.invoke("get_settings"));

/** Moves a slider by `steps` arrow presses; the press's release is what saves the scale. */
async function nudge(selector, steps) {
  await page.focus(selector);
  for (let at = 0; at < steps; at += 1) await page.keyboard.press("ArrowRight");
}

async function typeHex(value) {
  await page.click(".color-picker__hex-text");
  const field = await waitFor("the hex field", () =>
    page.$(".color-picker__hex").then((found) => found ?? undefined),
  );
  await field.click({ clickCount: 3 });
  await field.type(value);
  await page.keyboard.press("Enter");
}

before(async () => {
  ({ program, page } = await startAtHome(faults));
  await openSettings(page, "label.subtab_appearance", ".sub-tab", ".appearance-tab");
});

after(async () => {
  await program?.stop();
});

test("the main window takes its scale, transparency and colour as they are chosen", async () => {
  await shoot("appearance-main-1.0");
  const rawKeys = await page.evaluate(() =>
    [...document.body.textContent.matchAll(/\b(?:label|tooltip|hint)\.[a-z0-9_.]+/g)].map(
      (match) => match[0],
    ),
  );
  assert.deepEqual(rawKeys, []);
  await nudge("#appearance-scale", 1);
  await waitFor("the saved scale", async () => (await settings()).app.ui_scale === 1.1);
  await waitFor("the zoomed window", () =>
    page.evaluate(() => Math.abs(window.devicePixelRatio - 1.1) < 0.01),
  );

  await nudge("#appearance-transparency", 2);
  await waitFor("the saved opacity", async () => Math.abs((await settings()).app.ui_opacity - 0.9) < 1e-9);
  await typeHex("336699");
  await waitFor("the saved colour", async () => (await settings()).app.ui_color === "#336699");
  const background = await waitFor("the main window's background", () =>
    page.$eval(
      ".main-view",
      (view) => view.style.background.includes("51, 102, 153") && view.style.background,
    ),
  );
  assert.match(background, /rgba\(51, 102, 153, 0\.9\)/);

  // Five hex digits are ignored; the colour stays.
  await typeHex("12345");
  await sleep(300);
  assert.equal((await settings()).app.ui_color, "#336699");
});

test("an overlay shows with its own scale and colour, and apply-to-all hands them to every window", async () => {
  await click(page, "label.popup_section_result", ".sub-tab");
  await waitFor("the result section", () =>
    page.$eval(
      ".appearance-tab",
      (tab, heading) => tab.textContent.includes(heading),
      text("label.popup_section_result"),
    ),
  );
  await waitFor("the inherited colours", () =>
    page.evaluate(
      (wanted) => document.body.textContent.includes(wanted),
      text("label.popup_colors_inherited"),
    ),
  );
  await nudge("#appearance-scale", 1);
  await waitFor("the overlay's scale", async () => (await settings()).result_overlay_scale === 1.5);
  await typeHex("224466");
  await waitFor("the overlay's colour", async () => (await settings()).result_overlay_bg_color === "#224466");
  await nudge("#appearance-transparency", 4);
  await waitFor(
    "the overlay's opacity",
    async () => Math.abs((await settings()).result_overlay_opacity - 0.8) < 1e-9,
  );
  await shoot("appearance-result-1.0");
  for (const scale of [1.4, 2.0]) {
    await setScale(page, scale);
    await shoot(`appearance-result-${scale}`);
  }
  await setScale(page, 1.0);

  await page.evaluate(() =>
    window.shell.invoke("show_result_overlay", { text: "Styled", position: "cursor", durationSecs: 0 }),
  );
  const overlay = await waitFor("the result overlay", async () => {
    for (const target of program.browser.targets())
      if (target.type() === "page" && new URL(target.url()).hash === "#result-overlay") return target.page();
    return undefined;
  });
  await waitFor("its colour, see-through background and zoom", () =>
    overlay.evaluate(
      () =>
        document.body.textContent.includes("Styled") &&
        document.documentElement.style.getPropertyValue("--bg-color") === "#224466" &&
        /rgba\(var\(--bg-rgb\), 0\.73/.test(document.querySelector(".result-glass").style.background) &&
        Math.abs(window.devicePixelRatio - 1.5) < 0.01,
    ),
  );
  await shoot("appearance-result-overlay");
  await overlay.evaluate(() => window.shell.invoke("hide_result_overlay"));

  await click(page, "label.appearance_apply_to_all");
  await waitFor("every window's look", async () => {
    const now = await settings();
    return (
      now.chat_overlay_bg_color === "#224466" &&
      now.recording_overlay_scale === 1.5 &&
      now.app.ui_color === "#224466" &&
      now.app.ui_scale === 1.5
    );
  });
  await click(page, "label.reset_appearance");
  await waitFor("the defaults", async () => {
    const now = await settings();
    return now.result_overlay_bg_color == null && now.app.ui_scale === 1.4;
  });
  assert.deepEqual(faults, []);
});
