// The guided tours on the real program: each walks to its end, and every part it explains is found and lit.
// Nothing here reaches an AI service; the connection only makes the home view's cards runnable.

import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { addLoopbackConnection, click, shoot, skipWizard, text } from "./main_window.mjs";
import { Program, waitFor } from "./program.mjs";

// What each tour points at, step by step; none for a card in the middle.
const panelSteps = [
  ["tour.welcome_title"],
  ["tour.clipboard_title", "clipboard-preview"],
  ["tour.qp_title", "quick-prompts"],
  ["tour.input_title", "prompt-input"],
  ["tour.clipboard_mode_title", "clipboard-mode"],
  ["tour.promptbar_exec_title", "promptbar-exec-buttons"],
  ["tour.connection_title", "connection-selector"],
  ["tour.pl_title", "prompt-library"],
  ["tour.chat_title", "chat-button"],
  ["tour.history_title", "history-button"],
  ["tour.action_buttons_title", "action-card-text"],
  ["tour.action_stt_title", "action-card-stt"],
  ["tour.panel_finish_title"],
];
const settingsSteps = [
  ["header", "settings-feedback"],
  ["hotkey", "settings-hotkey-chord"],
  ["window", "settings-window-behavior"],
  ["startup", "settings-startup"],
  ["appearance", "settings-appearance", "label.subtab_appearance"],
  ["audio", "settings-audio", "label.subtab_audio"],
  ["hotkeys", "settings-hotkeys-table"],
  ["chat", "settings-chat-section"],
  ["promptbar", "settings-promptbar"],
  ["logging", "settings-logging"],
  ["restore", "settings-restore-defaults"],
  ["data", "settings-data-mgmt"],
  ["actions_header", "settings-actions-header", "label.actions"],
  ["categories", "settings-actions-categories", "label.actions"],
  ["dd_name", "settings-action-name", "label.actions"],
  ["dd_triggers", "settings-action-triggers", "label.actions"],
  ["dd_toggles", "settings-action-toggles", "label.actions"],
  ["dd_exec_mode", "settings-action-exec-mode", "label.actions"],
  ["dd_paste_trigger", "settings-action-paste-trigger", "label.actions"],
  ["dd_auto", "settings-action-auto", "label.actions"],
  ["dd_delete", "settings-action-delete", "label.actions"],
  ["dd_mode", "settings-action-mode", "label.actions"],
  ["dd_prompt", "settings-action-prompt", "label.actions"],
  ["dd_overlay", "settings-action-overlay", "label.actions"],
  ["dd_conn", "settings-action-connections", "label.actions"],
  ["dd_chain", "settings-action-chain", "label.actions"],
  ["dd_summary"],
  ["qp_overview", "settings-qp-overview", "label.quick_prompts"],
  ["qp_categories", "settings-qp-categories", "label.quick_prompts"],
  ["conn_list", "settings-conn-list"],
  ["conn_wizard", "settings-conn-wizard"],
  ["conn_form", "settings-conn-form"],
  ["history_ctrl", "settings-history-controls"],
  ["history_list", "settings-history-entries"],
  ["finish"],
].map(([key, target, tab]) => [`tour.stour_${key}_title`, target, tab]);

let program;
let page;
const faults = [];

async function start() {
  program = await Program.start();
  page = await program.page("index.html");
  page.on("console", (message) => message.type() === "error" && faults.push(message.text()));
  page.on("pageerror", (error) => faults.push(String(error)));
  await waitFor("the home view", () => page.$(".prompt-zone").then((element) => element !== null), 30_000);
}

before(async () => {
  await start();
  // A first start offers the setup wizard; the tours do not need a connection.
  await skipWizard(page);
  // A connection that writes and transcribes, so that the home view shows runnable cards of both kinds.
  await addLoopbackConnection(page);
});

after(() => program?.stop());

/** The card's title, and where the lit frame stands against its target, once the card has settled. */
const cardState = () =>
  page.evaluate(() => {
    const card = document.querySelector(".tour-card");
    const spotlight = document.querySelector(".tour-spotlight");
    if (!card) return null;
    const lit = spotlight?.dataset.tourLit;
    const target = lit ? document.querySelector(`[data-tour-id="${lit}"]`) : null;
    const frame = spotlight?.getBoundingClientRect();
    const box = target?.getBoundingClientRect();
    return {
      title: card.querySelector(".tour-card__title")?.textContent,
      lit,
      // The frame stands 6 pixels outside its target, and the target lies in the window.
      framed:
        frame && box
          ? Math.abs(frame.top - (box.top - 6)) < 1.5 &&
            Math.abs(frame.left - (box.left - 6)) < 1.5 &&
            Math.abs(frame.width - (box.width + 12)) < 1.5 &&
            box.width > 0 &&
            box.height > 0 &&
            box.top < window.innerHeight &&
            box.bottom > 0
          : false,
      cardInWindow: (() => {
        const rect = card.getBoundingClientRect();
        return rect.top >= 0 && rect.bottom <= window.innerHeight + 1 && rect.left >= 0;
      })(),
    };
  });

/** Whether the settings offer the tab or sub-tab of this label. */
const offered = (labelKey) =>
  page.evaluate(
    (label) =>
      [...document.querySelectorAll(".settings-tab, .sub-tab")].some((tab) => tab.textContent === label),
    text(labelKey),
  );

/**
 * Goes through the steps with the keyboard; answers the steps whose target was not lit. A step on a tab that
 * this build does not offer yet shows in the middle, as for any target that is not there, and is noted.
 */
async function walk(steps, shotName, note = () => {}) {
  const missed = [];
  for (const [index, [titleKey, wanted, tab]] of steps.entries()) {
    const absent = tab && !(await offered(tab));
    if (absent) note(`step ${index + 1}: this build has no ${text(tab)} tab yet`);
    const target = absent ? undefined : wanted;
    const title = text(titleKey);
    const state = await waitFor(
      `step ${index + 1} "${title}"`,
      async () => {
        const now = await cardState();
        if (now?.title !== title) return undefined;
        // A step with a target waits for its light; one without must stay unlit.
        if (target && !(now.lit === target && now.framed)) return undefined;
        return now;
      },
      target ? 4000 : 2000,
    ).catch(async () => ({ ...(await cardState()), missing: true }));
    if (state.missing || (!target && state.lit))
      missed.push(`${index + 1} ${target ?? "(centred)"}: ${JSON.stringify(state)}`);
    assert.equal(state.cardInWindow, true, `the card of step ${index + 1} lies in the window`);
    if (index === 1 || index === steps.length - 1) await shoot(`${shotName}-${index + 1}`);
    if (index < steps.length - 1) await page.keyboard.press("ArrowRight");
  }
  return missed;
}

test("the home tour walks to its end, then leads on through every settings screen", async (t) => {
  await click(page, "label.help", ".prompt-footer__link");
  const missedHome = await walk(panelSteps, "tour-panel");
  assert.deepEqual(missedHome, [], "every part of the home view is lit");
  // The home tour ends in the settings tour, never in a finish button.
  assert.equal(
    await page.evaluate(
      (finish) => [...document.querySelectorAll(".tour-card button")].some((b) => b.textContent === finish),
      text("tour.finish"),
    ),
    false,
  );
  await click(page, "tour.continue_to_settings");
  await waitFor("the settings screen", () => page.$(".settings-screen").then((element) => element !== null));
  const missedSettings = await walk(settingsSteps, "tour-settings", (line) => t.diagnostic(line));
  assert.deepEqual(missedSettings, [], "every part of the settings is lit");
  await click(page, "tour.finish");
  await waitFor("the tour to end", () => page.$(".tour-card").then((element) => element === null));
  assert.deepEqual(faults, []);
});

test("the settings tour skips a section at a time", async () => {
  await click(page, "label.help", ".settings-header button");
  await waitFor("the home tour", async () => (await cardState())?.title === text("tour.welcome_title"));
  await click(page, "tour.continue_to_settings");
  await waitFor("the settings tour", async () => (await cardState())?.title === text(settingsSteps[0][0]));
  await page.keyboard.press("ArrowRight");
  await waitFor("its second step", async () => (await cardState())?.title === text(settingsSteps[1][0]));
  const skip = text("tour.skip_section").replace("{section}", text("tour.section_actions"));
  await page.evaluate(
    (skip) =>
      [...document.querySelectorAll(".tour-card button")].find((b) => b.textContent === skip)?.click(),
    skip,
  );
  await waitFor("the actions section", async () => (await cardState())?.title === text(settingsSteps[12][0]));
  await page.keyboard.press("Escape");
  await waitFor("the tour to end", () => page.$(".tour-card").then((element) => element === null));
});

test("after the wizard, the next start points at the help button, which leads to the home tour", async () => {
  await page.evaluate(() =>
    window.shell.invoke("patch_settings", { patch: { post_wizard_tour_pending: true } }),
  );
  await program.stop();
  await start();
  const missed = await walk([["tour.post_wizard_title", "help-button"]], "tour-post-wizard");
  assert.deepEqual(missed, []);
  await click(page, "tour.start_tour");
  await waitFor("the home tour", async () => (await cardState())?.title === text("tour.welcome_title"));
  const pending = await page.evaluate(
    async () => (await window.shell.invoke("get_settings")).post_wizard_tour_pending,
  );
  assert.equal(pending, false);
  await page.mouse.click(5, 300);
  await waitFor("a click beside the card to end it", () =>
    page.$(".tour-card").then((element) => element === null),
  );
  await sleep(200);
  assert.deepEqual(faults, []);
});
