// The keyring or the network goes away while the program runs: hotkey runs fail with an error and paste
// nothing, and once the keyring or the service is back the same hotkey works again, without a restart.
// The program talks to a D-Bus session of the test's own, without service activation, on which the test
// starts and ends the keyring itself.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { clipboardText, press, saved, savedWhen, startDesk } from "./hotkey_desk.mjs";
import { isAlive, screenshot, waitFor } from "./program.mjs";

const shots = process.env.BRINDLEWHARF_SHOTS;

// In the throwaway home folder, which goes with the desktop.
const folder = mkdtempSync(join(process.env.HOME, "outage-"));
const busConfig = new URL("../support/session_bus.conf", import.meta.url).pathname;

let bus;
let busAddress;
let keyring;
let desk;

async function startBus() {
  bus = spawn("dbus-daemon", ["--nofork", "--print-address=1", `--config-file=${busConfig}`], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  let output = "";
  bus.stdout.on("data", (chunk) => (output += chunk));
  busAddress = await waitFor("the bus's address", () => output.includes("\n") && output.trim());
}

const keyringPresent = () =>
  execFileSync(
    "dbus-send",
    [
      "--session",
      "--print-reply",
      "--dest=org.freedesktop.DBus",
      "/org/freedesktop/DBus",
      "org.freedesktop.DBus.NameHasOwner",
      "string:org.freedesktop.secrets",
    ],
    { encoding: "utf8", env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: busAddress } },
  ).includes("boolean true");

/** A keyring on the test's bus, unlocked with the test's password; its files outlive it. */
async function startKeyring() {
  mkdirSync(join(folder, "run"), { recursive: true, mode: 0o700 });
  keyring = spawn("gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
    stdio: ["pipe", "ignore", "ignore"],
    env: {
      ...process.env,
      DBUS_SESSION_BUS_ADDRESS: busAddress,
      XDG_DATA_HOME: join(folder, "data"),
      XDG_RUNTIME_DIR: join(folder, "run"),
    },
  });
  keyring.stdin.end("test");
  await waitFor("the keyring on the bus", keyringPresent);
}

async function endKeyring() {
  const { pid } = keyring;
  keyring.kill("SIGTERM");
  await waitFor("the keyring to end", () => !isAlive(pid) && !keyringPresent());
}

before(async () => {
  await startBus();
  await startKeyring();
  desk = await startDesk({ env: { DBUS_SESSION_BUS_ADDRESS: busAddress } });
  // A service that needs a key, whose key lives in the keyring.
  await desk.invoke("create_connection", {
    connection: {
      connection_id: "keyed",
      display_name: "Keyed",
      provider_id: "openai",
      capabilities: ["llm"],
      model_id: "m",
      endpoint_url: desk.service.url,
    },
  });
  await desk.invoke("save_connection_secret", { connectionId: "keyed", payload: { secret: "sk-outage" } });
  await desk.putAction({
    id: "e2e_keyed",
    name: "Keyed",
    mode: "ai_transform",
    prompt_text: "Make it loud",
    llm_connection_id: "keyed",
    direct_hotkey: "<ctrl>+<shift>+<alt>+k",
    auto_copy_before: true,
  });
});

after(async () => {
  await desk?.stop();
  keyring?.kill("SIGTERM");
  bus?.kill("SIGTERM");
});

/** Presses the hotkey over a selection and answers the file's text once the answer is in. */
async function runSucceeds(name) {
  const original = `${name} works`;
  const editor = await desk.editorWith(`${name}.txt`, original);
  const calls = desk.service.calls;
  press("ctrl+shift+alt+k");
  const text = await savedWhen(editor, `the answer after ${name}`, (t) => t !== original);
  assert.equal(text, original.toUpperCase(), name);
  assert.equal(desk.service.calls - calls, 1);
  assert.equal(desk.service.authorizations.at(-1), "Bearer sk-outage");
  await waitFor("the clipboard put back", () => clipboardText() === original);
  editor.child.kill();
}

/** Presses the hotkey over a selection and answers the error that the run reported; nothing is pasted. */
async function runFails(name) {
  const errors = desk.main.evaluate(
    () => new Promise((resolve) => window.shell.listen("action-error", (payload) => resolve(payload))),
  );
  const original = `${name} keeps its text`;
  const editor = await desk.editorWith(`${name}.txt`, original);
  press("ctrl+shift+alt+k");
  const error = await Promise.race([errors, sleep(20_000).then(() => undefined)]);
  assert.ok(error, `no action-error event while ${name}`);
  // Give a wrong paste the time to arrive.
  await sleep(1000);
  if (shots) screenshot(`${shots}/${name}.png`);
  assert.equal(await saved(editor), original, name);
  assert.equal(clipboardText(), original, "the clipboard holds the selection it held");
  editor.child.kill();
  return JSON.stringify(error);
}

test("without the keyring a run fails and pastes nothing, and works again once the keyring is back", async () => {
  await runSucceeds("keyring-before");
  for (const round of [1, 2]) {
    await endKeyring();
    const calls = desk.service.calls;
    const error = await runFails(`keyring-gone-${round}`);
    assert.match(error, /API Key/i);
    assert.equal(desk.service.calls, calls, "no call without the key");
    await startKeyring();
    await runSucceeds(`keyring-back-${round}`);
  }
});

test("without the network a run fails and pastes nothing, and works again once the service is back", async () => {
  for (const round of [1, 2]) {
    await desk.service.goAway();
    const error = await runFails(`network-gone-${round}`);
    assert.match(error, /connect|refused/i);
    await desk.service.comeBack();
    await runSucceeds(`network-back-${round}`);
  }
});
