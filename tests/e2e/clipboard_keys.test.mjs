// What the user copied and the keys they bind, tried from outside in a real editor with a loopback AI
// service: a file manager's copy, the history, two actions on one key across a restart, a hotkey typed by
// hand, the chat beside the editor, the paste trigger's countdown, and a hotkey held down too long.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { clipboardText, focusedWindow, press, saved, startDesk } from "./hotkey_desk.mjs";
import {
  dataDir,
  openInEditor,
  Program,
  pageByHash,
  programPath,
  readLog,
  screenshot,
  waitFor,
  xdotool,
} from "./program.mjs";

const shots = process.env.BRINDLEWHARF_SHOTS;

let desk;
before(async () => {
  desk = await startDesk();
});
after(async () => desk?.stop());

const clipboardEntries = async () =>
  (await desk.invoke("get_history")).filter((entry) => entry.entry_type === "clipboard");

/** Copies `files` as a file manager does, and answers the copier, which ends once another copy comes. */
async function copyAsFileManager(files) {
  const copier = spawn(programPath.replace(/brindlewharf$/, "file_copier"), files, {
    stdio: ["ignore", "pipe", "ignore"],
  });
  await waitFor("the file manager's copy", () => clipboardAs("x-special/gnome-copied-files"));
  return copier;
}

function clipboardAs(target) {
  try {
    return execFileSync("xclip", ["-selection", "clipboard", "-o", "-t", target], {
      stdio: ["ignore", "pipe", "ignore"],
      timeout: 5000,
    }).toString("utf8");
  } catch {
    return undefined;
  }
}

test("files copied in a file manager reach the preview, the history and the chat as files", async () => {
  const notes = join(process.env.HOME, "notes for the meeting.txt");
  const report = join(process.env.HOME, "report.bin");
  writeFileSync(notes, "Agenda: прогноз, 予算 and the budget");
  writeFileSync(report, Buffer.from([0, 1, 2, 3]));
  const copier = await copyAsFileManager([notes, report]);
  try {
    // The document's own text, never its path.
    const preview = await waitFor("the preview of the copied files", async () => {
      const shown = await desk.invoke("get_clipboard_preview");
      return shown.preview?.startsWith("Agenda") && shown;
    });
    assert.equal(preview.content_type, "text");
    assert.equal(preview.preview, "Agenda: прогноз, 予算 and the budget");
    const entries = await waitFor("the copy in the history", async () => {
      const found = await clipboardEntries();
      return found.length > 0 && found;
    });
    assert.equal(entries[0].output_full, "Agenda: прогноз, 予算 and the budget");
    assert.ok(
      !entries.some((entry) => entry.output_full.includes("file://") || entry.output_full.includes(notes)),
    );
    const chat = await desk.invoke("get_clipboard_for_chat");
    assert.equal(chat.content_type, "files");
    assert.deepEqual(chat.file_paths, [notes, report]);
    assert.ok(!chat.text);
  } finally {
    copier.kill();
  }
});

test("the history keeps neither the placeholder of an emptied clipboard nor what an action copied", async () => {
  const before = (await clipboardEntries()).length;
  // A program that owned the clipboard quits: the clipboard is empty, and the placeholder stands in.
  const owner = spawn("xclip", ["-quiet", "-selection", "clipboard", "-i"], {
    stdio: ["pipe", "ignore", "ignore"],
  });
  owner.stdin.end("copied in a program that then quits");
  await waitFor(
    "the owner's copy in the history",
    async () => (await clipboardEntries()).length === before + 1,
  );
  owner.kill();
  await waitFor("the placeholder", async () =>
    (await desk.invoke("get_clipboard_preview")).preview?.startsWith("Your clipboard is ready"),
  );
  // A password selected in the editor, taken by an action's copy, in a run that fails and in one that pastes.
  for (const failing of [true, false]) {
    desk.service.failing = failing;
    await desk.changeAction("default_rewrite", { auto_copy_before: true, hotkey_execution_mode: "paste" });
    const secret = `hunter2 correct horse ${failing}`;
    const editor = await desk.editorWith(`secret-${failing}.txt`, secret);
    const answered = desk.service.calls;
    press("ctrl+shift+alt+r");
    await waitFor("the run", () => desk.service.calls > answered);
    await sleep(2500);
    editor.child.kill();
  }
  desk.service.failing = false;
  const entries = await clipboardEntries();
  assert.equal(entries.length, before + 1, JSON.stringify(entries.map((entry) => entry.output_preview)));
  assert.ok(!entries.some((entry) => /Your clipboard is ready|hunter2/.test(entry.output_full)));
});

test("a hotkey typed without its brackets is refused and the one in force stays", async () => {
  await assert.rejects(
    desk.invoke("patch_settings", { patch: { chat_hotkey: "ctrl+b" } }),
    /"ctrl\+b" cannot be used/,
  );
  assert.equal((await desk.invoke("get_settings")).chat_hotkey, "<ctrl>+<alt>+<shift>+c");
  const action = await desk.action("default_rewrite");
  await assert.rejects(
    desk.invoke("update_action", { actionId: action.id, action: { ...action, direct_hotkey: "ctrl+b" } }),
    /"ctrl\+b" cannot be used/,
  );
  // The letter still reaches the editor, as typed.
  const editor = await desk.editorWith("letters.txt", "");
  xdotool("type", "--delay", "30", "bbb");
  assert.equal(await saved(editor), "bbb");
  editor.child.kill();
});

test("the chat opens beside the editor, which keeps the keyboard", async () => {
  const editor = await desk.editorWith("chat-beside.txt", "typing on");
  xdotool("key", "End");
  press("ctrl+shift+alt+c");
  const chat = await pageByHash(desk.program, "#chat-overlay");
  await waitFor("the chat on screen", () => desk.overlayAt("#chat-overlay"));
  await sleep(1000);
  if (shots) screenshot(`${shots}/chat-beside-editor.png`);
  assert.equal(focusedWindow(), editor.window);
  xdotool("type", "--delay", "30", " and on");
  assert.equal(await saved(editor), "typing on and on");
  assert.equal(await chat.evaluate(() => document.querySelector("textarea")?.value ?? ""), "");
  press("ctrl+shift+alt+c");
  await waitFor("the chat away", async () => !(await desk.overlayAt("#chat-overlay")));
  editor.child.kill();
});

test("a result chat opens beside the editor, which keeps the keyboard, and its timer runs on", async () => {
  await desk.changeAction("default_rewrite", {
    auto_copy_before: true,
    hotkey_execution_mode: "overlay",
    overlay_display_type: "chat",
    overlay_duration_secs: 40,
  });
  const editor = await desk.editorWith("result-chat.txt", "talk about this");
  press("ctrl+shift+alt+r");
  const chat = await pageByHash(desk.program, "#chat-overlay");
  const at = await waitFor("the result chat on screen", () => desk.overlayAt("#chat-overlay"));
  const remaining = () => chat.evaluate(() => document.querySelector(".chat-remaining")?.textContent);
  const first = await waitFor("the result chat's timer", remaining);
  await sleep(2500);
  if (shots) screenshot(`${shots}/result-chat-beside-editor.png`);
  assert.notEqual(await remaining(), first, "the timer stopped without the user's input");
  assert.equal(focusedWindow(), editor.window);
  const frame = execFileSync("xdotool", ["getwindowgeometry", "--shell", editor.window], {
    encoding: "utf8",
  });
  const editorRight = Number(frame.match(/X=(-?\d+)/)[1]) + Number(frame.match(/WIDTH=(\d+)/)[1]);
  assert.ok(at.x >= editorRight, `the chat at ${at.x} covers the editor, which ends at ${editorRight}`);
  // The user's own input stops it.
  await chat.evaluate(() =>
    document.querySelector("textarea").dispatchEvent(new PointerEvent("pointerdown", { bubbles: true })),
  );
  await waitFor("the timer stopped", async () => (await remaining()) === undefined);
  await desk.changeAction("default_rewrite", {
    hotkey_execution_mode: "paste",
    overlay_display_type: "popup",
  });
  await desk.invoke("hide_chat_overlay");
  editor.child.kill();
});

test("a waiting result's countdown reaches 0, is dismissed, and the editor has the keyboard again", async () => {
  await desk.putAction({
    id: "e2e_wait",
    name: "Wait",
    mode: "static_text_paste",
    prompt_text: "late words",
    direct_hotkey: "<ctrl>+<alt>+<shift>+w",
    paste_trigger_mode: "wait_for_click",
  });
  const editor = await desk.editorWith("countdown.txt", "x");
  const page = await pageByHash(desk.program, "#paste-trigger-overlay");
  await page.evaluate(() => {
    window.seen = [];
    window.shell.listen("paste-trigger-countdown", (payload) => window.seen.push(payload.remaining));
    window.shell.listen("paste-trigger-dismiss", () => window.seen.push("dismiss"));
  });
  press("ctrl+shift+alt+w");
  await waitFor("the paste-trigger overlay", () => desk.overlayAt("#paste-trigger-overlay"), 15_000);
  await waitFor("the countdown to end", () => page.evaluate(() => window.seen.includes("dismiss")), 45_000);
  const seen = await page.evaluate(() => window.seen);
  assert.deepEqual(seen.slice(-3), [1, 0, "dismiss"]);
  await waitFor("the overlay away", async () => !(await desk.overlayAt("#paste-trigger-overlay")));
  assert.equal(focusedWindow(), editor.window);
  editor.child.kill();
});

test("a hotkey held beyond the wait pastes nothing into another chord and says why", async () => {
  await desk.changeAction("default_rewrite", { auto_copy_before: false, hotkey_execution_mode: "paste" });
  const editor = await desk.editorWith("held.txt", "held text");
  await desk.copyAs("UTF8_STRING", "held text");
  await desk.main.evaluate(() => {
    window.seenErrors = [];
    window.shell.listen("action-error", (payload) => window.seenErrors.push(payload));
  });
  const answered = desk.service.answered;
  xdotool("keydown", "ctrl+shift+alt");
  xdotool("key", "r");
  await waitFor("the answer", () => desk.service.answered > answered);
  await sleep(5000);
  xdotool("keyup", "ctrl+shift+alt");
  const reported = await waitFor("the paste reported as not sent", () =>
    desk.main.evaluate(() => window.seenErrors.find((error) => error.category === "delivery")),
  );
  assert.match(reported.message, /could not be pasted while keys were held down/);
  assert.equal(await saved(editor), "held text");
  assert.equal(clipboardText(), "held text");
  editor.child.kill();
});

test("a key that two actions carry is taken from both at the next start, whatever the modifiers' order", async () => {
  await desk.putAction({ id: "e2e_one", name: "One", mode: "static_text_paste", prompt_text: "one" });
  await desk.putAction({ id: "e2e_two", name: "Two", mode: "static_text_paste", prompt_text: "two" });
  await desk.stop();
  desk = undefined;
  const file = join(dataDir(), "actions.json");
  const catalog = JSON.parse(readFileSync(file, "utf8"));
  for (const action of catalog.actions) {
    if (action.id === "e2e_one") action.direct_hotkey = "<ctrl>+<shift>+<alt>+k";
    if (action.id === "e2e_two") action.direct_hotkey = "<ctrl>+<alt>+<shift>+k";
  }
  writeFileSync(file, JSON.stringify(catalog, null, 2));
  const logBefore = readLog().length;
  const program = await Program.start();
  try {
    const main = await program.mainPage();
    await waitFor("the splash to close", () => !program.hasPage("splash.html"));
    const actions = await main.evaluate(() => window.shell.invoke("get_actions"));
    const keys = actions.filter((action) => action.direct_hotkey).map((action) => action.direct_hotkey);
    assert.equal(new Set(keys).size, keys.length, `a key held twice: ${keys}`);
    for (const id of ["e2e_one", "e2e_two"])
      assert.equal(actions.find((action) => action.id === id).direct_hotkey, undefined, id);
    // The built-in ones are stored as they are compared, and this start rewrote none of them.
    for (const key of keys) assert.match(key, /^(<cmd>\+)?(<ctrl>\+)?(<alt>\+)?(<shift>\+)?[^<]+$/);
    assert.doesNotMatch(readLog().slice(logBefore), /Normalized hotkey/);
    // Neither of them fires on that key any more.
    writeFileSync(join(process.env.HOME, "no-owner.txt"), "x");
    const editor = await openInEditor(join(process.env.HOME, "no-owner.txt"));
    press("ctrl+shift+alt+k");
    await sleep(1500);
    assert.equal(await saved(editor), "x");
    editor.child.kill();
  } finally {
    await program.stop();
  }
});
