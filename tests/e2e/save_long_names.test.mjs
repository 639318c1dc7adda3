// Saving from the real program: a Save to File action and generated audio takes under names far too long
// for the file system each end within a second with a shortened name, after which the program still
// answers and ends when it is asked to; a large copied file passes through without being held in memory.

import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync, statSync, truncateSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { addLoopbackVoices } from "./main_window.mjs";
import { coreMemory, Program, resetPeakMemory } from "./program.mjs";

// The file systems we save to take 255 bytes; a hundred of these take 300.
const longText = "记".repeat(100);
const longName = "N".repeat(200);

const server = createServer((request, response) => {
  request.resume();
  request.on("end", () => {
    response.setHeader("content-type", "audio/pcm");
    response.end(Buffer.alloc(3200));
  });
});

let program;
let main;
const invoke = (command, args) =>
  main.evaluate((name, values) => window.shell.invoke(name, values), command, args);

before(async () => {
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  program = await Program.start();
  main = await program.mainPage();
  await invoke("patch_settings", { patch: { setup_wizard_dismissed: true } });
});

after(async () => {
  await program?.stop();
  server.close();
});

/** Runs an action and answers its result, with how long the run took. */
async function timed(actionId, request) {
  const started = Date.now();
  const result = await invoke("execute_action", { actionId, request });
  return { result, took: Date.now() - started };
}

function savedNames(folder) {
  const names = readdirSync(folder);
  for (const name of names) assert.ok(Buffer.byteLength(name) <= 255, name);
  return names;
}

test("a save to file under a name far too long ends at once with a shortened name", {
  timeout: 30_000,
}, async () => {
  const folder = join(process.env.HOME, "saved");
  mkdirSync(folder, { recursive: true });
  const actions = await invoke("get_actions");
  const action = actions.find((candidate) => candidate.id === "save_to_file");
  await invoke("update_action", {
    actionId: action.id,
    action: {
      ...action,
      name: longName,
      save_file_config: {
        save_mode: "auto_folder",
        folder_path: folder,
        filename_template: "{text}_{name}_{seq}",
        filename_text_max_chars: 100,
      },
    },
  });
  await invoke("write_clipboard", { text: longText });
  for (let round = 0; round < 2; round++) {
    const { took } = await timed(action.id, { execution_mode: "clipboard" });
    assert.ok(took < 1000, `the save took ${took} ms`);
  }
  const names = savedNames(folder);
  assert.equal(names.length, 2, names.join("\n"));
  for (const name of names) {
    assert.match(name, /^记+\.txt$|^记+_1\.txt$|^记+_N+_\d+(_1)?\.txt$/);
    assert.equal(readFileSync(join(folder, name), "utf8"), longText);
  }
});

test("a large copied file is saved without being held in memory", { timeout: 60_000 }, async () => {
  const folder = join(process.env.HOME, "copies");
  mkdirSync(folder, { recursive: true });
  const source = join(process.env.HOME, "large.bin");
  writeFileSync(source, "");
  truncateSync(source, 256 << 20);
  await invoke("write_clipboard_files", { paths: [source] });
  const actions = await invoke("get_actions");
  const action = actions.find((candidate) => candidate.id === "save_to_file");
  await invoke("update_action", {
    actionId: action.id,
    action: { ...action, save_file_config: { save_mode: "auto_folder", folder_path: folder } },
  });
  resetPeakMemory(program);
  const before = coreMemory(program);
  await invoke("execute_action", { actionId: action.id, request: { execution_mode: "clipboard" } });
  const grown = coreMemory(program).peak - before.now;
  console.log(`copying 256 MB: peak ${grown.toFixed(1)} MB above the start`);
  assert.equal(statSync(join(folder, "large.bin")).size, 256 << 20);
  assert.ok(grown < 100, `the core grew by ${grown.toFixed(1)} MB`);
});

test("generated audio takes under a name far too long are saved with a shortened one", {
  timeout: 30_000,
}, async () => {
  const folder = join(process.env.HOME, "takes");
  mkdirSync(folder, { recursive: true });
  await addLoopbackVoices(main, server.address().port);
  const actions = await invoke("get_actions");
  const action = actions.find((candidate) => candidate.id === "default_tts");
  await invoke("update_action", {
    actionId: action.id,
    action: {
      ...action,
      name: longName,
      enabled: true,
      audio_gen_config: {
        ...action.audio_gen_config,
        voice_id: "ann",
        output_format: "pcm_16000",
        num_takes: 2,
        show_preview: false,
        auto_play: false,
        filename_template: "{text}_{name}_{take}",
        filename_text_max_chars: 100,
        save_config: { save_mode: "auto_folder", folder_path: folder },
      },
    },
  });
  const { took } = await timed(action.id, { prompt: longText });
  assert.ok(took < 1000, `the takes took ${took} ms`);
  assert.equal(savedNames(folder).length, 2);

  // The program still answers, and a request to end is heeded.
  assert.ok(Array.isArray(await invoke("get_actions")));
  const started = Date.now();
  await program.stop();
  program = undefined;
  assert.ok(Date.now() - started < 5000, "the program ended on SIGTERM");
});
