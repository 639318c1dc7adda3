// Text to speech from an action card against a loopback voice service: the takes appear in the preview
// window, play there, and are kept or discarded as the user chooses.

import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { addLoopbackVoices, declineWizardIfShown, shoot, text } from "./main_window.mjs";
import { openInEditor, Program, waitFor, xdotool } from "./program.mjs";

/** One second of raw 16-bit PCM at 16 kHz: a tone whose pitch tells the takes apart. */
function pcm(hz) {
  const rate = 16000;
  const bytes = Buffer.alloc(rate * 2);
  for (let i = 0; i < rate; i++)
    bytes.writeInt16LE(Math.round(12000 * Math.sin((2 * Math.PI * hz * i) / rate)), i * 2);
  return bytes;
}

const spoken = [];
const tones = [];
const server = createServer((request, response) => {
  let body = "";
  request.on("data", (chunk) => (body += chunk));
  request.on("end", () => {
    spoken.push({ url: request.url, body: JSON.parse(body || "{}") });
    response.setHeader("content-type", "audio/pcm");
    const tone = pcm(300 + 100 * spoken.length);
    if (request.url.startsWith("/v1/text-to-speech/")) tones.push(tone);
    response.end(tone);
  });
});

let program;
let main;
let folder;
const invoke = (command, args) =>
  main.evaluate((name, values) => window.shell.invoke(name, values), command, args);

before(async () => {
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  folder = join(process.env.HOME, "takes");
  mkdirSync(folder);
  program = await Program.start();
  main = await program.mainPage();
  await waitFor("the splash to close", () => !program.hasPage("splash.html"));
  await invoke("patch_settings", { patch: { setup_wizard_dismissed: true } });
  await addLoopbackVoices(main, server.address().port);
  const actions = await invoke("get_actions");
  const action = actions.find((candidate) => candidate.id === "default_tts");
  await invoke("update_action", {
    actionId: action.id,
    action: {
      ...action,
      enabled: true,
      hidden: false,
      audio_gen_config: {
        ...action.audio_gen_config,
        voice_id: "ann",
        output_format: "pcm_16000",
        num_takes: 2,
        show_preview: true,
        keep_unused: false,
        auto_play: false,
        filename_template: "greeting",
        save_config: { save_mode: "auto_folder", folder_path: folder },
      },
    },
  });
  // A first start may still show the setup wizard.
  await declineWizardIfShown(main);
});

after(async () => {
  await program?.stop();
  server.close();
});

async function previewPage() {
  return waitFor("the audio preview's page", async () => {
    for (const target of program.browser.targets())
      if (target.type() === "page" && new URL(target.url()).hash === "#audio-preview") return target.page();
    return undefined;
  });
}

/** Types the text into the card's field and presses Enter, as a user does. */
async function speak(words) {
  const field = `input[aria-label="${text("placeholder.tts_input")}"]`;
  await waitFor("the card's field", () =>
    main.evaluate((selector) => !!document.querySelector(selector), field),
  );
  await main.evaluate(() => window.shell.window.show());
  await main.focus(field);
  await main.evaluate((selector) => {
    const input = document.querySelector(selector);
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "");
    input.dispatchEvent(new Event("input", { bubbles: true }));
  }, field);
  await main.type(field, words);
  await main.keyboard.press("Enter");
}

const takesShown = (page, count) =>
  waitFor(`${count} playable takes`, () =>
    page.evaluate(
      (count) =>
        document.visibilityState === "visible" &&
        document.querySelectorAll(".audio-preview audio").length === count,
      count,
    ),
  );

test("generated takes play in the preview, and done keeps only those marked to keep", async () => {
  const before = spoken.length;
  await speak("Good morning");
  const preview = await previewPage();
  await takesShown(preview, 2);
  assert.equal(spoken.length, before + 2);
  assert.match(spoken.at(-1).url, /^\/v1\/text-to-speech\/ann/);
  assert.equal(spoken.at(-1).body.text, "Good morning");

  const played = await preview.evaluate(async () => {
    const audio = document.querySelector(".audio-preview audio");
    await audio.play();
    await new Promise((resolve) => setTimeout(resolve, 600));
    return { duration: audio.duration, time: audio.currentTime };
  });
  assert.ok(Math.abs(played.duration - 1) < 0.05, `duration ${played.duration}`);
  assert.ok(played.time > 0.2, `did not play: ${played.time}`);

  await preview.evaluate(() => document.querySelector(".audio-preview__footer .secondary").click());
  await takesShown(preview, 3);
  await shoot("audio-preview-1");

  // Skip the second take, keep the first and the third.
  const skippedIndex = await preview.evaluate(() =>
    Number(document.querySelectorAll(".audio-preview__label")[1].textContent.match(/\d+/)[0]),
  );
  const skipped = Buffer.from(await invoke("read_audio_preview_file", { takeIndex: skippedIndex }), "base64");
  await preview.evaluate(() => document.querySelectorAll(".audio-preview__toggle")[1].click());
  await preview.evaluate((label) => {
    for (const button of document.querySelectorAll(".audio-preview__footer button"))
      if (button.textContent.trim() === label) button.click();
  }, text("label.done"));
  const saved = await waitFor("the kept takes", () => {
    const files = readdirSync(folder).sort();
    return files.length === 2 && files;
  });
  // The two other takes, by their tones, each wrapped as WAV.
  const sounds = saved.map((name) => readFileSync(join(folder, name)));
  for (const sound of sounds) assert.equal(sound.toString("latin1", 0, 4), "RIFF");
  assert.deepEqual(
    sounds.map((sound) => sound.subarray(44)).sort(Buffer.compare),
    tones.filter((tone) => !tone.equals(skipped.subarray(44))).sort(Buffer.compare),
  );
  await waitFor("the preview to close", () => preview.evaluate(() => document.visibilityState === "hidden"));
});

test("closing the preview keeps nothing, at every overlay scale", async () => {
  for (const scale of [1, 1.4, 2]) {
    await invoke("patch_settings", { patch: { result_overlay_scale: scale } });
    const files = readdirSync(folder).length;
    await speak(`Scale ${scale}`);
    const preview = await previewPage();
    await takesShown(preview, 2);
    await sleep(300);
    await shoot(`audio-preview-scale-${scale}`);
    await preview.evaluate(() => document.querySelector(".audio-preview__header button").click());
    await waitFor("the preview to close", () =>
      preview.evaluate(() => document.visibilityState === "hidden"),
    );
    await sleep(300);
    assert.equal(readdirSync(folder).length, files);
  }
});

test("the action's hotkey speaks the editor's selection, and the preview leaves the editor the keyboard", async () => {
  const action = (await invoke("get_actions")).find((candidate) => candidate.id === "default_tts");
  await invoke("update_action", {
    actionId: action.id,
    action: { ...action, direct_hotkey: "<ctrl>+<alt>+<shift>+y", auto_copy_before: true },
  });
  // Copied long before, and not what the user selected.
  const owner = spawn("xclip", ["-quiet", "-selection", "clipboard", "-i"], {
    stdio: ["pipe", "ignore", "ignore"],
  });
  owner.stdin.end("copied an hour ago");
  const file = join(process.env.HOME, "to-speak.txt");
  writeFileSync(file, "Read this aloud");
  const editor = await openInEditor(file);
  const before = spoken.length;
  try {
    xdotool("key", "ctrl+shift+alt+y");
    const preview = await previewPage();
    await takesShown(preview, 2);
    assert.equal(spoken.length, before + 2);
    assert.equal(spoken.at(-1).body.text, "Read this aloud");
    const focused = () => execFileSync("xdotool", ["getwindowfocus"], { encoding: "utf8" }).trim();
    assert.equal(focused(), editor.window, "the preview took the keyboard");
    await shoot("audio-preview-beside-editor");
    await preview.evaluate(() => document.querySelector(".audio-preview__header button").click());
    await waitFor("the preview to close", () =>
      preview.evaluate(() => document.visibilityState === "hidden"),
    );
    await waitFor("the editor with the keyboard", () => focused() === editor.window);
  } finally {
    editor.child.kill();
    owner.kill();
  }
});
