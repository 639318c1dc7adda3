// The prompt library over a real editor: its hotkey opens it at the mouse, a click on an entry pastes the
// entry's text into the editor, which kept the keyboard all along.

import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { shoot } from "./main_window.mjs";
import {
  openInEditor,
  ourWindowsOnScreen,
  Program,
  saveEditor,
  trayIconCentre,
  waitFor,
  xdotool,
} from "./program.mjs";

const entry = { id: "u1", category: "user", label: "Polite decline", prompt_text: "Thank you, but no." };

let program;
let main;
const editors = [];
const faults = [];

before(async () => {
  program = await Program.start();
  main = await program.page("index.html");
  await waitFor("the splash to close", () => !program.hasPage("splash.html"), 30_000);
  await main.evaluate(async (entry) => {
    await window.shell.invoke("update_prompt_library", { entries: [{ ...entry, is_default: false }] });
    await window.shell.invoke("patch_settings", {
      patch: { prompt_library_hotkey: "<ctrl>+<shift>+<alt>+l", prompt_library_hotkey_double_tap: false },
    });
  }, entry);
  await sleep(1000);
});

after(async () => {
  for (const editor of editors) editor.kill();
  await program?.stop();
});

/** Where our windows stand on the screen that are as wide as the library at its zoom of 1.4. */
const libraryWindows = () =>
  ourWindowsOnScreen().filter((window) => window.width === 588 && window.x > -1000);

/** The library's page, once its window has been made. */
const libraryPage = () =>
  waitFor("the prompt library page", async () => {
    for (const target of program.browser.targets())
      if (target.type() === "page" && target.url().endsWith("#prompt-overlay")) return target.page();
    return undefined;
  });

test("its hotkey opens the prompt library at the mouse, and a click pastes an entry into the editor", async () => {
  const file = join(process.env.HOME, "reply.txt");
  writeFileSync(file, "draft reply");
  const editor = await openInEditor(file);
  editors.push(editor.child);

  xdotool("mousemove", 500, 300);
  xdotool("key", "ctrl+shift+alt+l");
  const library = await libraryPage();
  library.on("console", (message) => message.type() === "error" && faults.push(message.text()));
  library.on("pageerror", (error) => faults.push(String(error)));
  await library.evaluate(() => window.shell.emit("refresh"));
  await waitFor("the entry", () =>
    library.evaluate(
      (label) => [...document.querySelectorAll(".pl-entry__label")].some((e) => e.textContent === label),
      entry.label,
    ),
  );
  const [shown] = await waitFor(
    "the library on the screen",
    () => libraryWindows().length === 1 && libraryWindows(),
  );
  // The window's corner goes to the mouse, pulled inside the screen only as far as its tallest list needs.
  assert.ok(Math.abs(shown.x - 500) <= 2, `left edge at ${shown.x}`);
  assert.ok(shown.y <= 300 && shown.y >= 0, `top edge at ${shown.y}`);
  await shoot("prompt-library-at-mouse");
  const focused = xdotool("getwindowfocus").toString().trim();
  assert.equal(focused, editor.window, "the editor keeps the keyboard while the library shows");

  await library.evaluate((label) => {
    const pick = [...document.querySelectorAll(".pl-entry__pick")].find((e) => e.textContent.includes(label));
    pick.click();
  }, entry.label);
  const saved = await waitFor(
    "the entry in the file",
    async () => {
      const text = await saveEditor(editor);
      return text.includes(entry.prompt_text) && text;
    },
    15_000,
  );
  assert.equal(saved.trim(), entry.prompt_text);
  await waitFor("the library to hide", () => libraryWindows().length === 0);
  assert.deepEqual(faults, []);
});

test("the tray's Prompt Library opens it at the mouse, and Escape puts it away again", async () => {
  const icon = await waitFor("the tray icon", trayIconCentre);
  xdotool("mousemove", "--sync", Math.round(icon.x), Math.round(icon.y), "click", "3");
  await sleep(700);
  // From the bottom of the menu: Quit, Restart, then Prompt Library.
  xdotool("key", "Up", "Up", "Up", "Return");
  await waitFor("the library on the screen", () => libraryWindows().length === 1);
  await shoot("prompt-library-from-tray");
  xdotool("key", "Escape");
  await waitFor("the library to hide", () => libraryWindows().length === 0);
  assert.deepEqual(faults, []);
});
