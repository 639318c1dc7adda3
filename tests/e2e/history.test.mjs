// The history view of the real program: runs of an action and of a chain, copied back and saved to a file.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { toneWav } from "./chat_files.mjs";
import { click, declineSetup, localConnections, setScale, shoot, text } from "./main_window.mjs";
import { Program, waitFor } from "./program.mjs";

/**
 * An OpenAI-shaped service that answers the last line it was given in capitals, and hears every recording
 * as the same words.
 */
const service = { recordings: 0 };
const server = createServer((request, response) => {
  let body = "";
  request.on("data", (chunk) => (body += chunk));
  request.on("end", () => {
    if (request.url.endsWith("/audio/transcriptions")) {
      service.recordings += 1;
      response.setHeader("content-type", "application/json");
      response.end(JSON.stringify({ text: "dictated words" }));
      return;
    }
    const input = String(JSON.parse(body).messages.at(-1).content);
    response.setHeader("content-type", "application/json");
    response.end(
      JSON.stringify({
        choices: [
          { message: { role: "assistant", content: input.slice(input.lastIndexOf("\n") + 1).toUpperCase() } },
        ],
        usage: { prompt_tokens: 4, completion_tokens: 2, total_tokens: 6 },
      }),
    );
  });
});

let program;
let main;
const invoke = (command, args) =>
  main.evaluate((name, values) => window.shell.invoke(name, values), command, args);
const clipboardText = () => execFileSync("xclip", ["-o", "-selection", "clipboard"], { encoding: "utf8" });

before(async () => {
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  program = await Program.start();
  main = await program.mainPage();
  await waitFor("the splash to close", () => !program.hasPage("splash.html"));
  for (const connection of Object.values(localConnections(`http://127.0.0.1:${server.address().port}/v1`)))
    await invoke("create_connection", { connection });
});

after(async () => {
  await program?.stop();
  server.close();
});

/** Runs an action on what the clipboard holds, leaving its answer on the clipboard. */
async function run(actionId, input) {
  await invoke("write_clipboard", { text: input });
  const result = await invoke("execute_action", { actionId, request: { execution_mode: "clipboard" } });
  await waitFor(`the answer of ${actionId}`, () => clipboardText() !== input);
  return result;
}

test("the history lists runs, the steps of a chain and dictations, and copies, saves and reruns them", async () => {
  await invoke("transcribe_audio", {
    audioData: toneWav().toString("base64"),
    target: "clipboard",
    language: "",
    outputLanguage: "",
    actionId: null,
    fromHotkey: false,
    sttConnectionId: "speech",
    isPromptbar: false,
  });
  assert.equal(service.recordings, 1);
  await run("default_correction", "fix this please");
  const actions = await invoke("get_actions");
  const list = Array.isArray(actions) ? actions : actions.actions;
  const rewrite = list.find((action) => action.id === "default_rewrite");
  await invoke("update_action", {
    actionId: "default_rewrite",
    action: { ...rewrite, chained_action_id: "default_correction" },
  });
  await run("default_rewrite", "two steps");
  const saved = join(process.env.HOME, "saved");
  mkdirSync(saved, { recursive: true });
  const settings = await invoke("get_settings");
  await invoke("patch_settings", { patch: { app: { ...settings.app, default_save_folder: saved } } });

  await setScale(main, 1.0);
  await declineSetup(main);
  await main.click(`[aria-label="${text("label.settings")}"]`);
  await click(main, "label.history", ".settings-tab");
  const cards = () =>
    main.evaluate(() =>
      [...document.querySelectorAll(".history-card")].map((card) => ({
        name: card.querySelector(".history-name").textContent,
        badge: card.querySelector(".history-chain-badge")?.textContent ?? null,
        output: card.querySelector(".history-output")?.textContent ?? "",
        classes: card.className,
      })),
    );
  const shown = await waitFor("four runs", async () => {
    const runs = (await cards()).filter((card) => !card.classes.includes("clipboard"));
    return runs.length === 4 && runs;
  });
  // Newest first: the chain's final step, the step before it, the single run, then the dictation.
  assert.deepEqual(
    shown.map((card) => card.badge),
    [text("label.chain_final"), `${text("label.chain_step")} 1`, null, null],
  );
  assert.match(shown[3].output, /dictated words/);
  assert.ok(shown[0].classes.includes("chain-to-below") && shown[1].classes.includes("chain-from-above"));
  assert.match(shown[0].output, /TWO STEPS/);
  assert.match(shown[2].output, /FIX THIS PLEASE/);
  await shoot("history-1.0");

  // A click on the single run's output puts it back on the clipboard.
  await invoke("write_clipboard", { text: "something else" });
  await main.evaluate(() => {
    const runs = [...document.querySelectorAll(".history-card:not(.clipboard)")];
    runs[2].querySelector(".history-output").click();
  });
  await waitFor("the output on the clipboard", () => clipboardText() === "FIX THIS PLEASE");
  // A text to copy lights up quietly under the pointer, without the buttons' gradient.
  await main.hover(".history-card:not(.clipboard) .history-output");
  assert.equal(
    await main.$eval(
      ".history-card:not(.clipboard) .history-output",
      (part) => getComputedStyle(part).backgroundImage,
    ),
    "none",
  );

  // Quick save writes the run into the default folder.
  await main.evaluate((wanted) => {
    const runs = [...document.querySelectorAll(".history-card:not(.clipboard)")];
    [...runs[2].querySelectorAll(".history-save button")].find((b) => b.textContent === wanted).click();
  }, text("label.quick_save"));
  const file = await waitFor("the saved file", () => existsSync(saved) && readdirSync(saved)[0]);
  assert.match(readFileSync(join(saved, file), "utf8"), /FIX THIS PLEASE/);

  // The dictation's recording runs again and comes back as the newest entry.
  await main.evaluate((wanted) => {
    const runs = [...document.querySelectorAll(".history-card:not(.clipboard)")];
    [...runs[3].querySelectorAll("button")].find((b) => b.textContent === wanted).click();
  }, text("label.rerun"));
  await waitFor("the rerun on top", () =>
    main.evaluate(() => {
      const first = document.querySelector(".history-card:not(.clipboard)");
      return first.classList.contains("highlight") && first.querySelector("audio") !== null;
    }),
  );
  assert.equal(service.recordings, 2);
  // Its player holds the recording of half a second.
  const seconds = await waitFor("the recording's length", () =>
    main.evaluate(() => {
      const duration = document.querySelector(".history-card:not(.clipboard) audio").duration;
      return Number.isFinite(duration) && duration > 0 ? duration : undefined;
    }),
  );
  assert.ok(Math.abs(seconds - 0.5) < 0.05, `${seconds} s`);

  await setScale(main, 1.4);
  await sleep(300);
  await shoot("history-1.4");
  await setScale(main, 1.0);
});
