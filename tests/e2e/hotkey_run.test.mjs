// The main job, played by the user with xdotool: select text in a real editor, press an action's hotkey,
// and find the answer of a loopback AI service in place of the selection, with the clipboard as it was.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import {
  clipboardAs,
  clipboardText,
  focusedWindow,
  press,
  saved,
  savedWhen,
  startDesk,
} from "./hotkey_desk.mjs";
import { ourWindowsOnScreen, pageByHash, screenshot, waitFor, xdotool } from "./program.mjs";

const shots = process.env.BRINDLEWHARF_SHOTS;

let desk;
before(async () => {
  desk = await startDesk();
});
after(async () => desk?.stop());

test("an AI action pastes its answer over the selection, with auto-copy and without", async () => {
  for (const autoCopy of [true, false]) {
    await desk.changeAction("default_rewrite", {
      auto_copy_before: autoCopy,
      hotkey_execution_mode: "paste",
    });
    const original = `hello from the editor, auto-copy ${autoCopy}`;
    const editor = await desk.editorWith(`rewrite-${autoCopy}.txt`, original);
    if (!autoCopy) {
      // The user copies the selection; the action reads it from the clipboard.
      xdotool("key", "--clearmodifiers", "ctrl+c");
      await waitFor("the copied selection", () => clipboardText() === original);
    }
    press("ctrl+shift+alt+r");
    const text = await savedWhen(editor, "the answer in the file", (t) => t !== original);
    if (shots) screenshot(`${shots}/rewrite-pasted-${autoCopy}.png`);
    assert.equal(text, original.toUpperCase(), `auto-copy ${autoCopy}`);
    // The paste leaves on the clipboard what was there before the answer came.
    await waitFor("the clipboard put back", () => clipboardText() === original);
    editor.child.kill();
  }
});

test("each execution mode delivers the answer where it says", async () => {
  const modes = [
    { mode: "paste_clipboard", pasted: true, onClipboard: true },
    { mode: "clipboard", pasted: false, onClipboard: true },
  ];
  for (const { mode, pasted, onClipboard } of modes) {
    await desk.changeAction("default_rewrite", { auto_copy_before: true, hotkey_execution_mode: mode });
    const original = `deliver by ${mode}`;
    const answer = original.toUpperCase();
    const editor = await desk.editorWith(`mode-${mode}.txt`, original);
    press("ctrl+shift+alt+r");
    await waitFor(`the answer on the clipboard (${mode})`, () => clipboardText() === answer, 15_000);
    await sleep(800);
    assert.equal(await saved(editor), pasted ? answer : original, mode);
    assert.equal(clipboardText() === answer, onClipboard, mode);
    editor.child.kill();
  }
  await desk.changeAction("default_rewrite", { hotkey_execution_mode: "paste" });
});

test("a chain feeds each step the previous answer and pastes the last", async () => {
  await desk.putAction({
    id: "e2e_bracket",
    name: "Bracket",
    mode: "ai_transform",
    prompt_text: "@@bracket",
  });
  await desk.putAction({
    id: "e2e_loud",
    name: "Loud",
    mode: "ai_transform",
    prompt_text: "Make it loud",
    direct_hotkey: "<ctrl>+<shift>+<alt>+l",
    auto_copy_before: true,
    chained_action_id: "e2e_bracket",
  });
  const calls = desk.service.calls;
  const editor = await desk.editorWith("chain.txt", "two steps");
  press("ctrl+shift+alt+l");
  const text = await savedWhen(editor, "the chain's answer", (t) => t.startsWith("["));
  assert.equal(text, "[TWO STEPS]");
  assert.equal(desk.service.calls - calls, 2);
  // Not the first step's answer, which the second step read from it.
  await waitFor("the clipboard put back", () => clipboardText() === "two steps");
  editor.child.kill();
});

test("non-Latin text, emoji and a 500 KB selection arrive intact", async () => {
  await desk.putAction({
    id: "e2e_echo",
    name: "Echo",
    mode: "ai_transform",
    prompt_text: "@@echo",
    direct_hotkey: "<ctrl>+<shift>+<alt>+o",
    auto_copy_before: true,
  });
  const mixed = "Grüße, Привет, 你好, مرحبا, שלום, नमस्ते — 🎉👍🏽👩‍👩‍👧 é vs é";
  const line = "The quick brown fox jumps over the lazy dog; Ünïcödé ☃ 𝄞 ✓ 0123456789.\n";
  const large = `${mixed}\n${line.repeat(Math.ceil(500_000 / Buffer.byteLength(line)))}${mixed}`;
  assert.ok(Buffer.byteLength(large) > 500_000);
  for (const [name, text] of [
    ["mixed", mixed],
    ["large", large],
  ]) {
    const editor = await desk.editorWith(`intact-${name}.txt`, text);
    press("ctrl+shift+alt+o");
    // The echo equals the selection, so the file shows no change; wait for the run to end instead.
    const answered = desk.service.answered;
    await waitFor("the service's answer", () => desk.service.answered > answered, 20_000);
    await waitFor("the clipboard put back", () => clipboardText() === text, 10_000);
    const back = await saved(editor);
    assert.equal(back.length, text.length, name);
    assert.ok(back === text, `${name} changed on its way`);
    editor.child.kill();
  }
});

test("an image or a file list on the clipboard is there again after a static-text paste", async () => {
  await desk.putAction({
    id: "e2e_regards",
    name: "Regards",
    mode: "static_text_paste",
    prompt_text: "Kind regards",
    direct_hotkey: "<ctrl>+<shift>+<alt>+k",
  });
  const png = execFileSync("convert", ["-size", "7x5", "gradient:red-blue", "-depth", "8", "PNG32:-"]);
  const pixels = (bytes) => execFileSync("convert", ["png:-", "-depth", "8", "rgba:-"], { input: bytes });
  const fileA = join(process.env.HOME, "a report.txt");
  const fileB = join(process.env.HOME, "b.txt");
  writeFileSync(fileA, "a");
  writeFileSync(fileB, "b");
  const uris = (text) =>
    String(text ?? "")
      .split(/\r?\n/)
      .filter((uri) => uri.startsWith("file://"));
  const kinds = [
    {
      target: "image/png",
      data: png,
      same: (back) => back !== undefined && pixels(back).equals(pixels(png)),
    },
    {
      target: "text/uri-list",
      data: [fileA, fileB].map((file) => `file://${encodeURI(file)}`).join("\r\n"),
      same: (back) =>
        JSON.stringify(uris(back).map((uri) => decodeURI(uri.slice(7)))) === JSON.stringify([fileA, fileB]),
    },
  ];
  for (const { target, data, same } of kinds) {
    const editor = await desk.editorWith(`regards-${target.replace("/", "-")}.txt`, "x");
    await desk.copyAs(target, data);
    press("ctrl+shift+alt+k");
    await savedWhen(editor, "the static text", (text) => text === "Kind regards");
    await waitFor(`${target} back on the clipboard`, () => same(clipboardAs(target)), 5000);
    editor.child.kill();
  }
});

test("the result overlay shows the answer in place, and the editor keeps the keyboard", async () => {
  await desk.changeAction("default_rewrite", { hotkey_execution_mode: "overlay", auto_copy_before: true });
  const editor = await desk.editorWith("overlay.txt", "show me");
  const cursor = { x: 400, y: 300 };
  xdotool("mousemove", cursor.x, cursor.y);
  const before = ourWindowsOnScreen().map((window) => window.id);
  press("ctrl+shift+alt+r");
  const overlay = await waitFor("the result overlay on screen", () =>
    ourWindowsOnScreen().find((window) => !before.includes(window.id)),
  );
  const page = await pageByHash(desk.program, "#result-overlay");
  await waitFor("the answer in the result overlay", () =>
    page.evaluate(() => document.body.textContent.includes("SHOW ME")),
  );
  if (shots) screenshot(`${shots}/result-overlay.png`);
  // On the screen, clear of the editor, and near where the user was working.
  const gap = (point, start, size) => Math.max(0, start - point, point - (start + size));
  const { x, y, width, height } = overlay;
  assert.ok(x >= 0 && y >= 0 && x + width <= 1600 && y + height <= 1000, JSON.stringify(overlay));
  assert.ok(Math.hypot(gap(cursor.x, x, width), gap(cursor.y, y, height)) < 300, JSON.stringify(overlay));
  const frame = execFileSync("xdotool", ["getwindowgeometry", "--shell", editor.window], {
    encoding: "utf8",
  });
  const editorRight = Number(frame.match(/X=(-?\d+)/)[1]) + Number(frame.match(/WIDTH=(\d+)/)[1]);
  assert.ok(x >= editorRight, `the overlay at ${x} covers the editor, which ends at ${editorRight}`);
  assert.equal(focusedWindow(), editor.window);
  // What the user types goes on reaching the editor.
  xdotool("key", "End");
  xdotool("type", "--delay", "20", " and more");
  assert.equal(await saved(editor), "show me and more");
  await desk.changeAction("default_rewrite", { hotkey_execution_mode: "paste" });
  press("Escape");
  editor.child.kill();
});

test("a failing service shows its error and pastes nothing", async () => {
  desk.service.failing = true;
  const errors = desk.main.evaluate(
    () =>
      new Promise((resolve) => {
        window.shell.listen("action-error", (payload) => resolve(payload));
      }),
  );
  const editor = await desk.editorWith("failing.txt", "keep me");
  press("ctrl+shift+alt+r");
  const error = await Promise.race([errors, sleep(15_000).then(() => undefined)]);
  desk.service.failing = false;
  assert.ok(error, "no action-error event");
  assert.match(JSON.stringify(error), /overloaded|500/);
  // The service's own words stand in an overlay on the screen.
  const page = await pageByHash(desk.program, "#result-overlay");
  await waitFor("the error in the result overlay", async () => {
    const shown = await desk.overlayAt("#result-overlay");
    return shown && (await page.evaluate(() => document.body.textContent.includes("model overloaded")));
  });
  if (shots) screenshot(`${shots}/service-error.png`);
  assert.equal(await saved(editor), "keep me");
  editor.child.kill();
});
