// Hotkey runs one after another in a real editor, part of them with every core busy, each checked for
// the right paste, the user's clipboard put back and no key left down. The end-to-end test runs a few;
// scripts/bench runs hundreds and takes the timings of the keys from the same runs.
import { spawn } from "node:child_process";
import { cpus } from "node:os";
import { createInterface } from "node:readline";
import { setTimeout as sleep } from "node:timers/promises";
import { clipboardText, focusedWindow, press } from "./hotkey_desk.mjs";
import { waitFor, xdotool } from "./program.mjs";

export const keyClockPath = new URL("../../build/release/key_clock", import.meta.url).pathname;

/** The waits of a hotkey run with auto-copy that are there for the program in front: after the copy,
 *  before delivery and before the paste (delivery.h, action_run.h). */
export const fixedWaitsMs = 600 + 300 + 100;

const vk = { r: 0x52, v: 0x56 };

/** Every key event of the desktop, as key_clock hears it, and the keys that the X server holds down. */
export async function watchKeys() {
  const child = spawn(keyClockPath, [], { stdio: ["pipe", "pipe", "inherit"] });
  const events = [];
  const heldAnswers = [];
  const lines = createInterface({ input: child.stdout });
  const ready = new Promise((resolve, reject) => {
    child.on("error", (error) => reject(new Error(`${keyClockPath} did not start (${error.code})`)));
    lines.on("line", (line) => {
      const [kind, ...rest] = line.split(" ");
      if (kind === "ready") resolve();
      else if (kind === "key")
        events.push({ ms: Number(rest[0]), down: rest[1] === "down", key: Number(rest[2]) });
      else if (kind === "held") heldAnswers.shift()?.(rest.map(Number));
    });
  });
  await ready;
  // The hooks open their recording just after saying so.
  await sleep(500);
  return {
    events,
    /** The key codes held down right now. */
    held() {
      return new Promise((resolve) => {
        heldAnswers.push(resolve);
        child.stdin.write("held\n");
      });
    },
    stop: () => child.kill(),
  };
}

/**
 * From the key events of one run, on the steady clock in milliseconds: when the hotkey's R went down, when
 * the last of its keys came up, and when our Ctrl+V went down after that. Undefined until all three are in.
 */
export function runKeyTimes(events) {
  const down = new Set();
  let pressed;
  let released;
  for (const event of events) {
    // The hotkey is R with Ctrl, Shift and Alt; an R that was typed comes alone.
    if (event.down && event.key === vk.r && down.size >= 3) pressed = event.ms;
    event.down ? down.add(event.key) : down.delete(event.key);
    if (pressed !== undefined && down.size === 0) {
      released = event.ms;
      break;
    }
  }
  if (released === undefined) return undefined;
  const paste = events.find((event) => event.down && event.key === vk.v && event.ms > released);
  return paste && { pressed, released, pasted: paste.ms };
}

/** A busy loop on every core, in processes of our own, until `stop`. */
export function busyCores(count = cpus().length) {
  const loops = Array.from({ length: count }, () =>
    spawn("sh", ["-c", "while :; do :; done"], { stdio: "ignore" }),
  );
  return {
    stop: () => {
      for (const loop of loops) loop.kill("SIGKILL");
    },
  };
}

const words = ["amber", "birch", "cedar", "delta", "ember", "fjord", "grove", "heron", "indigo", "juniper"];

/** One run on a fresh `selection`, checked; answers its `runKeyTimes` and throws what went wrong. */
async function checkedRun(editor, keys, selection, where) {
  if (focusedWindow() !== editor.window) xdotool("windowactivate", "--sync", editor.window);
  xdotool("key", "--clearmodifiers", "ctrl+a");
  xdotool("type", "--delay", "2", selection);
  xdotool("key", "--clearmodifiers", "ctrl+a");
  const from = keys.events.length;
  press("ctrl+shift+alt+r");
  // Our Ctrl+V after the hotkey; a V that the selection's typing sent comes before the hotkey's keys.
  const times = await waitFor(
    `the paste of ${where}`,
    () => runKeyTimes(keys.events.slice(from)),
    15_000,
    10,
  );
  // The copy of the selection is what the clipboard held before the answer came.
  await waitFor("the clipboard put back", () => clipboardText() === selection, 5000).catch(() => {
    throw new Error(`${where} left "${clipboardText()}" on the clipboard, not "${selection}"`);
  });
  await sleep(50);
  const held = await keys.held();
  if (held.length > 0) throw new Error(`keys ${held.join(", ")} still down after ${where}`);
  // What the editor now holds, copied out by the user.
  xdotool("key", "--clearmodifiers", "ctrl+a", "ctrl+c");
  const wanted = selection.toUpperCase();
  await waitFor("the answer in the editor", () => clipboardText() === wanted, 5000).catch(() => {
    throw new Error(`${where} left "${clipboardText()}" in the editor, not "${wanted}"`);
  });
  return times;
}

/**
 * Runs the rewrite hotkey `runs` times on a fresh selection in `editor`, the last `busyRuns` of them with
 * every core busy, and checks each. Answers per run whether it was busy, with its `runKeyTimes` or, for a
 * run that went wrong, its `fault`. `afterRun(index)` may measure between runs.
 */
export async function soak(desk, editor, keys, { runs, busyRuns = 0, afterRun = async () => {} }) {
  await desk.changeAction("default_rewrite", { auto_copy_before: true, hotkey_execution_mode: "paste" });
  const results = [];
  let busy;
  try {
    for (let index = 0; index < runs; index += 1) {
      const isBusy = index >= runs - busyRuns;
      if (isBusy && !busy) busy = busyCores();
      const selection = `soak ${index} ${words[index % words.length]} ${Math.random().toString(36).slice(2, 8)}`;
      const where = `run ${index}${isBusy ? " (cores busy)" : ""}`;
      try {
        results.push({ busy: isBusy, ...(await checkedRun(editor, keys, selection, where)) });
      } catch (error) {
        results.push({ busy: isBusy, fault: error.message });
        // The next run starts clean: no key of ours down, and this run's end behind it.
        xdotool("keyup", "ctrl", "shift", "alt");
        await sleep(2000);
      }
      await afterRun(index);
    }
  } finally {
    busy?.stop();
  }
  return results;
}
