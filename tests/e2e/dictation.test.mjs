// Dictation as a user does it, with a WAV file as the microphone: a speech action's hotkey over an editor,
// the recording overlay's levels, and the transcript of a loopback speech service in place of the selection.
// Silence and Escape deliver nothing.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { after, afterEach, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { monoWav } from "./chat_files.mjs";
import { clipboardText } from "./hotkey_desk.mjs";
import { declineWizardIfShown, setScale, shoot, text } from "./main_window.mjs";
import { openInEditor, Program, pageByHash, readLog, saveEditor, waitFor, xdotool } from "./program.mjs";

const transcript = "hello from the microphone";
const toneHz = 440;

/** Mono 16-bit PCM: a sound that swells and fades three times a second, or silence. */
function wavFile(seconds, rate, tone) {
  return monoWav(rate, seconds * rate, (i) => {
    if (!tone) return 0;
    const swell = 0.55 + 0.45 * Math.sin((2 * Math.PI * 3 * i) / rate);
    // A voice-like sound: the tone with its overtones and a breath of noise, all swelling together.
    let value = 0;
    for (let k = 1; k <= 6; k++) value += (0.5 / k) * Math.sin((2 * Math.PI * toneHz * k * i) / rate);
    return swell * (value + 0.04 * (Math.random() * 2 - 1));
  });
}

/** The format of a WAV file and the strength of a frequency in its samples. */
function readWav(bytes) {
  const format = {
    riff: bytes.toString("latin1", 0, 4),
    channels: bytes.readUInt16LE(22),
    rate: bytes.readUInt32LE(24),
    bits: bytes.readUInt16LE(34),
  };
  const samples = new Int16Array(bytes.buffer.slice(bytes.byteOffset + 44, bytes.byteOffset + bytes.length));
  const power = (hz) => {
    let re = 0;
    let im = 0;
    for (let i = 0; i < samples.length; i++) {
      const angle = (2 * Math.PI * hz * i) / format.rate;
      re += samples[i] * Math.cos(angle);
      im += samples[i] * Math.sin(angle);
    }
    return Math.hypot(re, im) / samples.length;
  };
  return { ...format, seconds: samples.length / format.rate, power };
}

/** The file part of a multipart body. */
function filePart(body, contentType) {
  const boundary = Buffer.from(`--${/boundary=([^;]+)/.exec(contentType)[1]}`);
  let start = body.indexOf(boundary);
  while (start >= 0) {
    const end = body.indexOf(boundary, start + boundary.length);
    const part = body.subarray(start + boundary.length, end < 0 ? body.length : end);
    const split = part.indexOf("\r\n\r\n");
    if (/filename=/.test(part.subarray(0, split).toString("latin1")))
      return part.subarray(split + 4, part.length - 2);
    start = end;
  }
  return null;
}

// An OpenAI-shaped speech service on this machine that keeps what it was sent.
const uploads = [];
const server = createServer((request, response) => {
  const arrived = Date.now();
  const chunks = [];
  request.on("data", (chunk) => chunks.push(chunk));
  request.on("end", () => {
    const body = Buffer.concat(chunks);
    uploads.push({ url: request.url, arrived, wav: filePart(body, request.headers["content-type"] ?? "") });
    response.setHeader("content-type", "application/json");
    response.end(JSON.stringify({ text: transcript }));
  });
});

const files = {};
const editors = [];
let program;
let main;
const invoke = (command, args) =>
  main.evaluate((name, values) => window.shell.invoke(name, values), command, args);

async function startWith(microphone) {
  program = await Program.start([], { microphone });
  main = await program.mainPage();
  await waitFor("the splash to close", () => !program.hasPage("splash.html"));
  // A first start offers the setup wizard; these tests set up their connection themselves.
  await declineWizardIfShown(main);
  return main;
}

async function connectSpeechService() {
  const connections = await invoke("get_connections");
  if (!connections.some((connection) => connection.connection_id === "speech"))
    await invoke("create_connection", {
      connection: {
        connection_id: "speech",
        display_name: "Loopback speech",
        provider_id: "localai",
        capabilities: ["stt"],
        model_id: "whisper-1",
        endpoint_url: `http://127.0.0.1:${server.address().port}/v1`,
        default_for: ["stt"],
      },
    });
  await invoke("set_routing_default", { capability: "stt", connectionId: "speech" });
  const actions = await invoke("get_actions");
  const action = actions.find((candidate) => candidate.id === "stt_paste");
  await invoke("update_action", {
    actionId: action.id,
    action: { ...action, enabled: true, hotkey_execution_mode: "paste" },
  });
}

const overlayPage = () => pageByHash(program, "#recording-overlay");

async function editorWith(name, content) {
  const file = join(process.env.HOME, name);
  writeFileSync(file, content);
  const editor = await openInEditor(file);
  editors.push(editor.child);
  return editor;
}

before(async () => {
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  files.tone = join(process.env.HOME, "tone.wav");
  files.silence = join(process.env.HOME, "silence.wav");
  writeFileSync(files.tone, wavFile(4, 48_000, true));
  writeFileSync(files.silence, wavFile(4, 48_000, false));
});

afterEach(async () => {
  for (const editor of editors.splice(0)) editor.kill();
  await program?.stop();
  program = undefined;
});

after(() => server.close());

test("the hotkey records the microphone with moving levels, and finishing pastes its transcript into the editor", async () => {
  await startWith(files.tone);
  await connectSpeechService();
  await main.evaluate(() => window.shell.window.hide());
  const overlay = await overlayPage();
  await overlay.evaluate(() => {
    window.levels = [];
    window.shell.listen("overlay-amplitude", (payload) => window.levels.push(payload.level));
  });
  const editor = await editorWith("dictation.txt", "");
  const before = uploads.length;

  xdotool("key", "ctrl+shift+alt+s");
  await waitFor("the overlay to show", () =>
    overlay.evaluate(() => document.visibilityState === "visible" && window.levels.length > 20),
  );
  await sleep(1500);
  await shoot("dictation-recording");
  const levels = await overlay.evaluate(() => window.levels);
  assert.ok(Math.max(...levels) > 0.05, `levels stayed flat: ${Math.max(...levels)}`);
  assert.ok(new Set(levels.map((level) => level.toFixed(3))).size > 5, "levels did not move");

  // Finished from the overlay's own button, which leaves the keyboard with the editor.
  await overlay.click(".recording-btn.finish");
  const saved = await waitFor("the transcript in the editor", async () => {
    const content = await saveEditor(editor);
    return content.includes(transcript) && content;
  });
  assert.equal(saved.trim(), transcript);

  assert.equal(uploads.length, before + 1);
  const { url, wav } = uploads.at(-1);
  assert.equal(url, "/v1/audio/transcriptions");
  const format = readWav(wav);
  assert.deepEqual(
    { riff: format.riff, channels: format.channels, rate: format.rate, bits: format.bits },
    { riff: "RIFF", channels: 1, rate: 16000, bits: 16 },
  );
  assert.ok(format.seconds > 1.5, `only ${format.seconds} s arrived`);
  // The tone is there, and nothing like it an octave or so away.
  assert.ok(format.power(toneHz) > 10 * format.power(1000), "the tone did not arrive");
});

// The signed WebSocket service of the tests of the platform layer, which accepts this key alone.
async function startDictationService() {
  const child = spawn(process.execPath, ["tests/platform_qt/dictation_server.mjs", "key-1", "secret-1"], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const [line] = await once(createInterface({ input: child.stdout }), "line");
  return { child, url: JSON.parse(line).url };
}

test("iFlytek dictation hand-shakes with its signed address and pastes what the service heard", async () => {
  const service = await startDictationService();
  try {
    await startWith(files.tone);
    await invoke("create_connection", {
      connection: {
        connection_id: "iflytek",
        display_name: "Loopback iFlytek",
        provider_id: "iflytek",
        capabilities: ["stt"],
        model_id: "iat",
        endpoint_url: service.url,
        default_for: ["stt"],
      },
    });
    await invoke("save_connection_secret", {
      connectionId: "iflytek",
      payload: { secret: "app-1:key-1:secret-1" },
    });
    await invoke("set_routing_default", { capability: "stt", connectionId: "iflytek" });
    const actions = await invoke("get_actions");
    const action = actions.find((candidate) => candidate.id === "stt_paste");
    await invoke("update_action", {
      actionId: action.id,
      action: { ...action, enabled: true, hotkey_execution_mode: "paste" },
    });
    await main.evaluate(() => window.shell.window.hide());
    const overlay = await overlayPage();
    const editor = await editorWith("iflytek.txt", "");

    xdotool("key", "ctrl+shift+alt+s");
    await waitFor("the overlay to show", () =>
      overlay.evaluate(() => document.visibilityState === "visible"),
    );
    await sleep(1500);
    await overlay.click(".recording-btn.finish");
    const saved = await waitFor("the transcript in the editor", async () => {
      const content = await saveEditor(editor);
      return /received \d+ bytes/.test(content) && content;
    });
    // At 16 kHz in 16 bits, a second and more of the recording went over the socket.
    assert.ok(Number(saved.match(/received (\d+) bytes/)[1]) > 32_000, saved);
    assert.ok(!readLog().includes("secret-1"), "the log holds the API secret");
  } finally {
    service.child.stdin.end();
  }
});

test("Escape drops a recording and nothing reaches the service or the editor", async () => {
  await startWith(files.tone);
  await connectSpeechService();
  await main.evaluate(() => window.shell.window.hide());
  const overlay = await overlayPage();
  const editor = await editorWith("escape.txt", "keep me");
  const before = uploads.length;

  xdotool("key", "ctrl+shift+alt+s");
  await waitFor("the overlay to show", () => overlay.evaluate(() => document.visibilityState === "visible"));
  await sleep(1200);
  xdotool("key", "Escape");
  await waitFor("the overlay to go", () => overlay.evaluate(() => document.visibilityState === "hidden"));
  await sleep(1500);
  assert.equal(uploads.length, before);
  assert.equal((await saveEditor(editor)).trim(), "keep me");
  // The microphone is free again: a new recording starts.
  xdotool("key", "ctrl+shift+alt+s");
  await waitFor("a second recording", () => overlay.evaluate(() => document.visibilityState === "visible"));
  xdotool("key", "Escape");
});

test("a silent microphone delivers nothing and says the microphone may not hear", async () => {
  await startWith(files.silence);
  await connectSpeechService();
  const overlay = await overlayPage();
  const editor = await editorWith("silence.txt", "untouched");
  const before = uploads.length;

  xdotool("key", "ctrl+shift+alt+s");
  // The second press stops only a recording that runs; one still opening the microphone ignores it.
  await waitFor("the overlay to show", () => overlay.evaluate(() => document.visibilityState === "visible"));
  await sleep(1500);
  xdotool("key", "ctrl+shift+alt+s");
  const toast = await waitFor("the warning", () =>
    main.evaluate(() => document.querySelector(".action-toast")?.textContent),
  );
  await shoot("dictation-silent");
  assert.equal(toast, text("error.audio.silent"));
  assert.equal(uploads.length, before);
  assert.equal((await saveEditor(editor)).trim(), "untouched");
});

test("the prompt bar's microphone replaces the typed prompt with the transcript", async () => {
  await startWith(files.tone);
  await connectSpeechService();
  await main.evaluate(() => window.shell.window.show());
  const press = (key) =>
    main.evaluate((label) => {
      const button = document.querySelector(`button[aria-label="${label}"]`);
      button?.click();
      return Boolean(button);
    }, text(key));
  const prompt = () => main.evaluate(() => document.querySelector("textarea.prompt-input").value);
  for (const scale of [1, 1.4, 2]) {
    await setScale(main, scale);
    await main.evaluate(() => {
      const input = document.querySelector("textarea.prompt-input");
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(input, "old words");
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await waitFor("the microphone button", () => press("tooltip.mic_start"));
    await waitFor("the recording indicator", () =>
      press("tooltip.mic_pause").then((found) => found && press("tooltip.mic_resume")),
    );
    await sleep(1000);
    await shoot(`dictation-promptbar-${scale}`);
    assert.equal(await prompt(), "old words");
    await press("tooltip.mic_stop");
    assert.equal(
      await waitFor(
        "the transcript in the prompt",
        async () => (await prompt()) === transcript && transcript,
      ),
      transcript,
    );
    await waitFor("the recorder to be idle", () =>
      main.evaluate(
        (label) => !!document.querySelector(`button[aria-label="${label}"]`),
        text("tooltip.mic_start"),
      ),
    );
  }
});

test("a speech card records in place of its buttons and copies the transcript", async () => {
  await startWith(files.tone);
  await connectSpeechService();
  await main.evaluate(() => window.shell.window.show());
  const { name } = (await invoke("get_actions")).find((action) => action.id === "stt_paste");
  const card = (label) =>
    main.evaluate(
      (name, label) => {
        const card = [...document.querySelectorAll(".action-card")].find(
          (element) => element.querySelector(".action-card__name")?.textContent === name,
        );
        const button = card?.querySelector(`button[aria-label="${label}"]`);
        button?.click();
        return Boolean(button);
      },
      name,
      text(label),
    );
  const before = uploads.length;
  await waitFor("the card's copy button", () => card("tooltip.execute_clipboard"));
  await waitFor("the card's recording controls", () => card("tooltip.mic_pause"));
  await waitFor("the card to resume", () => card("tooltip.mic_resume"));
  await sleep(1500);
  await shoot("dictation-card");
  // The prompt bar keeps its own microphone out of a card's recording.
  assert.equal(
    await main.evaluate(
      (label) => !!document.querySelector(`.prompt-input-bar button[aria-label="${label}"]`),
      text("tooltip.mic_stop"),
    ),
    false,
  );
  await card("tooltip.mic_stop");
  await waitFor("the transcript on the clipboard", () => clipboardText() === transcript);
  assert.equal(uploads.length, before + 1);
});

test("the chat overlay's microphone fills its input with the transcript", async () => {
  await startWith(files.tone);
  await connectSpeechService();
  // The hidden main window records for the chat.
  await main.evaluate(() => window.shell.window.hide());
  const before = uploads.length;
  await invoke("show_chat_overlay", {
    conversationId: null,
    autoMessage: null,
    durationSecs: null,
    resultChatMode: null,
    sizingText: null,
  });
  const chat = await pageByHash(program, "#chat-overlay");
  const voice = (state) =>
    chat.evaluate((state) => document.querySelector(".chat-voice")?.classList.contains(state), state);
  await waitFor("the microphone button", () => voice("idle"));
  await chat.evaluate(() => document.querySelector(".chat-voice").click());
  await waitFor("the chat recording", () => voice("recording"));
  await sleep(1500);
  await shoot("dictation-chat");
  await chat.evaluate(() => document.querySelector(".chat-voice").click());
  const typed = await waitFor("the transcript in the chat", () =>
    chat.evaluate(() => document.querySelector(".chat-controls textarea")?.value || undefined),
  );
  assert.equal(typed.trim(), transcript);
  assert.equal(uploads.length, before + 1);
  const format = readWav(uploads.at(-1).wav);
  assert.deepEqual([format.channels, format.rate, format.bits], [1, 16000, 16]);
});

test("a recording of 24 MiB reaches the core whole, and how long it takes", async () => {
  await startWith(files.tone);
  const { elapsed, error } = await main.evaluate(async () => {
    const wav = new Uint8Array(24 * 1024 * 1024);
    for (let i = 44; i < wav.length; i++) wav[i] = (i * 37) & 0xff;
    wav.set(new TextEncoder().encode("RIFF"), 0);
    const started = performance.now();
    // Packed as the command client packs it: Base64 written straight into bytes.
    const digits = new TextEncoder().encode(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/",
    );
    // 24 MiB is a whole number of three-byte groups: no padding.
    const out = new Uint8Array((wav.length / 3) * 4);
    let o = 0;
    for (let i = 0; i < wav.length; i += 3) {
      const n = (wav[i] << 16) | (wav[i + 1] << 8) | wav[i + 2];
      out[o++] = digits[n >> 18];
      out[o++] = digits[(n >> 12) & 63];
      out[o++] = digits[(n >> 6) & 63];
      out[o++] = digits[n & 63];
    }
    // A connection that does not exist: the core answers as soon as it holds the bytes, without a service.
    const error = await window.shell
      .invoke("transcribe_audio", {
        audioData: new TextDecoder().decode(out),
        target: "text",
        language: "",
        outputLanguage: "",
        actionId: null,
        fromHotkey: false,
        sttConnectionId: "absent",
        isPromptbar: true,
      })
      .then(
        () => "",
        (reason) => String(reason),
      );
    return { elapsed: (performance.now() - started) / 1000, error };
  });
  console.log(`24 MiB from the page to the core: ${elapsed.toFixed(2)} s`);
  assert.match(error, /not found/);
  assert.match(readLog(), /received audio: 25165824 bytes/);
  // The figure is for reading (about 1.7 s on an idle machine); the bound only catches a runaway.
  assert.ok(elapsed < 10, `took ${elapsed} s`);
});
