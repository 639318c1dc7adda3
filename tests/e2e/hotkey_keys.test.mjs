// The keys around a hotkey run, pressed by the user with xdotool in a real editor: the moment that pastes a
// waiting answer, Escape while the service thinks, and the hook modes that swallow a hotkey or let it through.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { clipboardText, focusedWindow, press, saved, savedWhen, startDesk } from "./hotkey_desk.mjs";
import { ourWindowsOnScreen, screenshot, waitFor, xdotool } from "./program.mjs";

const shots = process.env.BRINDLEWHARF_SHOTS;

let desk;
before(async () => {
  desk = await startDesk();
});
after(async () => desk?.stop());

/** An AI action that copies the selection and holds its answer back until `paste_trigger_mode` happens. */
const waitingAction = (mode) =>
  desk.putAction({
    id: "e2e_wait",
    name: "Wait",
    mode: "ai_transform",
    prompt_text: "Make it loud",
    direct_hotkey: "<ctrl>+<shift>+<alt>+w",
    auto_copy_before: true,
    paste_trigger_mode: mode,
  });

const newWindows = (before) => ourWindowsOnScreen().filter((window) => !before.includes(window.id));

const pasteTriggerShown = () => desk.overlayAt("#paste-trigger-overlay");

/** Clicks in the editor's text below its last line, which puts the caret at the end of the text. */
function clickBelowText(editor) {
  const frame = execFileSync("xdotool", ["getwindowgeometry", "--shell", editor.window], {
    encoding: "utf8",
  });
  const value = (name) => Number(frame.match(new RegExp(`${name}=(-?\\d+)`))[1]);
  xdotool("mousemove", value("X") + value("WIDTH") - 40, value("Y") + 250);
  xdotool("click", "1");
}

test("a waiting answer is pasted on its trigger, even when something else was copied meanwhile", async () => {
  for (const [mode, trigger, expected] of [
    ["wait_for_enter", () => press("Return"), "WAIT FOR ME"],
    ["wait_for_hotkey", () => press("ctrl+shift+alt+w"), "WAIT FOR ME"],
    ["wait_for_click", clickBelowText, "wait for meWAIT FOR ME"],
  ]) {
    await waitingAction(mode);
    const editor = await desk.editorWith(`wait-${mode}.txt`, "wait for me");
    press("ctrl+shift+alt+w");
    const overlay = await waitFor("the paste-trigger overlay", pasteTriggerShown, 30_000);
    if (shots) screenshot(`${shots}/paste-trigger-${mode}.png`);
    assert.ok(overlay.x >= 0 && overlay.y >= 0, JSON.stringify(overlay));
    assert.equal(focusedWindow(), editor.window, mode);
    await sleep(500);
    assert.equal(await saved(editor), "wait for me", `${mode}: pasted before its trigger`);
    const calls = desk.service.calls;
    await desk.copyAs("UTF8_STRING", "copied meanwhile");
    xdotool("windowactivate", "--sync", editor.window);
    xdotool("key", "--clearmodifiers", "ctrl+a");
    trigger(editor);
    const text = await savedWhen(editor, `the answer after the ${mode} trigger`, (t) => t.includes("WAIT"));
    // Enter may reach the editor too, as a line of its own.
    assert.equal(text.trim(), expected, mode);
    // The trigger pastes; it does not run the action again.
    assert.equal(desk.service.calls, calls, mode);
    await waitFor(`the ${mode} trigger's overlay gone`, async () => !(await pasteTriggerShown()));
    // What the user copied while the answer waited is theirs, and stays.
    await waitFor(`the later copy kept (${mode})`, () => clipboardText() === "copied meanwhile");
    editor.child.kill();
  }
});

test("a waiting answer that timed out is not pasted by a later Enter", async () => {
  await waitingAction("wait_for_enter");
  const editor = await desk.editorWith("expired.txt", "too late");
  press("ctrl+shift+alt+w");
  await waitFor("the paste-trigger overlay", pasteTriggerShown, 15_000);
  await waitFor("the waiting answer to time out", async () => !(await pasteTriggerShown()), 40_000);
  xdotool("windowactivate", "--sync", editor.window);
  press("Return");
  await sleep(1000);
  // Enter reached the editor and replaced the selection; nothing came after it.
  assert.equal((await saved(editor)).trim(), "");
  editor.child.kill();
});

test("Escape while the service thinks hides the working overlay and pastes nothing", async () => {
  await desk.changeAction("default_rewrite", { auto_copy_before: true, hotkey_execution_mode: "paste" });
  desk.service.delayMs = 2500;
  const editor = await desk.editorWith("escape.txt", "never mind");
  xdotool("mousemove", 400, 300);
  const before = ourWindowsOnScreen().map((window) => window.id);
  const answered = desk.service.answered;
  press("ctrl+shift+alt+r");
  const [working] = await waitFor("the working overlay", () => {
    const shown = newWindows(before);
    return shown.length > 0 && shown;
  });
  if (shots) screenshot(`${shots}/working-overlay.png`);
  assert.ok(working.x >= 0 && working.y >= 0, JSON.stringify(working));
  assert.equal(focusedWindow(), editor.window);
  press("Escape");
  await waitFor("the working overlay gone", () => newWindows(before).length === 0, 2000);
  await waitFor("the service's late answer", () => desk.service.answered > answered, 10_000);
  desk.service.delayMs = 0;
  await sleep(1500);
  assert.equal(await saved(editor), "never mind");
  editor.child.kill();
});

test("the consuming modes swallow the hotkey and the passive mode lets it through", async () => {
  await desk.putAction({
    id: "e2e_swallow",
    name: "Swallow",
    mode: "static_text_paste",
    prompt_text: "pasted",
    direct_hotkey: "<shift>+q",
  });
  for (const [mode, expected] of [
    ["consume_grab", "pasted"],
    ["consume_native", "pasted"],
    ["passive", "Qpasted"],
  ]) {
    await desk.invoke("patch_settings", { patch: { hotkey_mode: mode } });
    await sleep(500);
    const editor = await desk.editorWith(`swallow-${mode}.txt`, "x");
    press("shift+q");
    const text = await savedWhen(editor, `the paste (${mode})`, (t) => t.includes("pasted"));
    assert.equal(text, expected, mode);
    editor.child.kill();
  }
  await desk.invoke("delete_action", { actionId: "e2e_swallow" });
});
