// The home view on the real program: a copied text shows with its quick prompts, a typed prompt runs against
// a loopback AI server and its reply lands on the clipboard, and the prompt library opens as its own overlay.

import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { createServer } from "node:http";
import { after, before, test } from "node:test";
import { addLoopbackConnection, skipWizard } from "./main_window.mjs";
import { ourWindowsOnScreen, Program, pageByHash, screenshot, waitFor } from "./program.mjs";

const shots = process.env.BRINDLEWHARF_SHOTS;
const reply = "A kinder sentence.";
const requests = [];
const server = createServer((request, response) => {
  let body = "";
  request.on("data", (chunk) => (body += chunk));
  request.on("end", () => {
    requests.push(body);
    response.setHeader("content-type", "application/json");
    response.end(
      JSON.stringify({
        id: "r1",
        object: "chat.completion",
        created: 0,
        model: "m",
        choices: [{ index: 0, message: { role: "assistant", content: reply }, finish_reason: "stop" }],
      }),
    );
  });
});

const owners = [];
/** Another program copies a text: xclip serves it until someone else owns the clipboard. */
function copy(text) {
  const owner = spawn("xclip", ["-selection", "clipboard", "-i"], { stdio: ["pipe", "ignore", "ignore"] });
  owner.stdin.end(text);
  owners.push(owner);
}
const clipboard = () => execFileSync("xclip", ["-selection", "clipboard", "-o"], { encoding: "utf8" });

/** Texts that look like locale keys, such as "label.ai_paste", in a page. */
const rawKeys = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll("body *")]
      .filter((element) => element.children.length === 0)
      .map((element) => element.textContent.trim())
      .filter((text) => /^[a-z_]+(\.[a-z_]+)+$/.test(text)),
  );

let program;
let page;
const faults = [];
const watch = (target) => {
  target.on("console", (message) => message.type() === "error" && faults.push(message.text()));
  target.on("pageerror", (error) => faults.push(String(error)));
};

before(async () => {
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  program = await Program.start();
  page = await program.page("index.html");
  watch(page);
  await waitFor(
    "the home view",
    () => page.$(".prompt-zone").then((element) => element !== null),
    30_000,
  ).catch(async (error) => {
    throw new Error(`${error.message}: ${await page.evaluate(() => document.body.textContent)} ${faults}`);
  });
  // A first start offers the setup wizard; this test makes its connection by itself.
  await skipWizard(page);
  const endpoint = `http://127.0.0.1:${server.address().port}/v1`;
  await addLoopbackConnection(page, { capabilities: ["llm"], endpoint });
});

after(async () => {
  await program?.stop();
  server.close();
  for (const owner of owners) if (owner.exitCode === null) owner.kill();
});

test("a copied text shows with its quick prompts, and a typed prompt's reply reaches the clipboard", async () => {
  copy("Your draft is late again.");
  await waitFor("the preview", () =>
    page.$eval(".clip-preview", (element) => element.textContent.includes("Your draft is late again.")),
  );
  assert.ok((await page.$$(".quick-prompt")).length > 0, "quick prompts for a text");
  await waitFor("the connection", () =>
    page.$eval(".conn-selector__trigger", (element) => element.textContent.startsWith("1")),
  );
  if (shots) screenshot(`${shots}/home-preview.png`);

  await page.click(".prompt-input");
  await page.type(".prompt-input", "Say it more kindly");
  // The second run button copies the reply.
  const [, copyButton] = await page.$$(".prompt-run-buttons button");
  await copyButton.click();
  await waitFor("the reply on the clipboard", () => clipboard().includes(reply));
  assert.ok(requests.some((body) => body.includes("Say it more kindly")));
  if (shots) screenshot(`${shots}/home-after-run.png`);
  assert.deepEqual(await rawKeys(page), []);
});

test("a typed prompt's reply shows in the result overlay", async () => {
  const asked = requests.length;
  await page.click(".prompt-input", { clickCount: 3 });
  await page.type(".prompt-input", "Say it once more");
  // The first run button shows the reply over the other programs.
  const [overlayButton] = await page.$$(".prompt-run-buttons button");
  await overlayButton.click();
  const result = await waitFor("the result overlay's page", async () => {
    for (const target of program.browser.targets())
      if (target.type() === "page" && target.url().endsWith("#result-overlay")) return target.page();
    return undefined;
  });
  watch(result);
  await waitFor("the reply in the overlay", () =>
    result.evaluate((reply) => document.body.textContent.includes(reply), reply),
  );
  assert.ok(requests.slice(asked).some((body) => body.includes("Say it once more")));
  if (shots) screenshot(`${shots}/home-result-overlay.png`);
  assert.deepEqual(await rawKeys(result), []);
});

test("the prompt library opens at the cursor as its own window and lists the user's prompts", async () => {
  await page.evaluate(() =>
    window.shell.invoke("update_prompt_library", {
      entries: [
        {
          id: "u1",
          category: "user",
          label: "Polite decline",
          prompt_text: "Thank you, but no.",
          is_default: false,
        },
      ],
    }),
  );
  await page.evaluate(() => window.shell.invoke("show_pl_overlay_at", { cursorX: 600, cursorY: 200 }));
  const library = await waitFor("the prompt library page", async () => {
    for (const target of program.browser.targets())
      if (target.type() === "page" && target.url().endsWith("#prompt-overlay")) return target.page();
    return undefined;
  });
  watch(library);
  await library.evaluate(() => window.shell.emit("refresh"));
  await waitFor("the user's prompt", () =>
    library.$$eval(".pl-entry__label", (all) =>
      all.some((element) => element.textContent === "Polite decline"),
    ),
  );
  if (shots) screenshot(`${shots}/prompt-library.png`);
  assert.deepEqual(await rawKeys(library), []);
  await library.click(".pl-topbar .btn-close");
  assert.deepEqual(faults, []);
});

/** The program's windows on the screen, from the bottom of the stack to its top. */
function stackedWindows() {
  const stack = execFileSync("xprop", ["-root", "_NET_CLIENT_LIST_STACKING"], { encoding: "utf8" })
    .match(/0x[0-9a-f]+/g)
    .map(Number);
  return ourWindowsOnScreen()
    .map((window) => Number(window.id))
    .sort((a, b) => stack.indexOf(a) - stack.indexOf(b));
}

test("the chat link opens the chat in front of the main window", async () => {
  const main = Number(
    execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Brindlewharf$"], { encoding: "utf8" }),
  );
  const before = stackedWindows();
  await page.click('[data-tour-id="chat-button"]');
  const chat = await pageByHash(program, "#chat-overlay");
  watch(chat);
  const opened = await waitFor("the chat on the screen", () =>
    stackedWindows().find((window) => !before.includes(window)),
  );
  const stack = stackedWindows();
  assert.ok(stack.indexOf(opened) > stack.indexOf(main), "the chat stands above the main window");
  await chat.evaluate(() => window.shell.invoke("hide_chat_overlay"));
  assert.deepEqual(faults, []);
});
