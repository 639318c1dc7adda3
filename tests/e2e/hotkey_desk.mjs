// What the hotkey tests share: the real program with a connection to a loopback AI service, an editor the
// user works in, the clipboard as other programs see it, and the keys the user presses.

import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { localConnections } from "./main_window.mjs";
import { openInEditor, Program, pageByHash, saveEditor, waitFor, xdotool } from "./program.mjs";

/** The part of the message that is the user's text: after the instruction, when there is one. */
function userText(messages) {
  const content = String(messages.at(-1)?.content ?? "");
  const marker = "\n\nText:\n";
  const at = content.indexOf(marker);
  return at < 0 ? content : content.slice(at + marker.length);
}

/**
 * An OpenAI-shaped service. Its answer is the user's text in capitals; an instruction that holds "@@echo"
 * gets the text back as it came, one that holds "@@bracket" gets it in brackets. It fails while `failing`
 * is set and waits `delayMs` before each answer. While `answerWith` is set, the whole reply is its result.
 * `authorizations` holds each request's Authorization header.
 * `goAway` stops it listening and drops its connections, as a lost network does; `comeBack` listens again
 * at the same address.
 */
export async function startAiService() {
  const service = { failing: false, delayMs: 0, calls: 0, answered: 0, authorizations: [] };
  const server = createServer((request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", async () => {
      service.calls += 1;
      service.authorizations.push(request.headers.authorization);
      const body = Buffer.concat(chunks).toString("utf8");
      if (service.delayMs > 0) await sleep(service.delayMs);
      response.setHeader("content-type", "application/json");
      if (service.failing) {
        response.statusCode = 500;
        response.end(JSON.stringify({ error: { message: "model overloaded" } }));
        return;
      }
      if (service.answerWith) {
        response.end(JSON.stringify(service.answerWith()));
        return;
      }
      const messages = JSON.parse(body).messages ?? [];
      const text = userText(messages);
      const answer = body.includes("@@echo")
        ? text
        : body.includes("@@bracket")
          ? `[${text}]`
          : text.toUpperCase();
      service.answered += 1;
      response.end(
        JSON.stringify({
          choices: [{ message: { role: "assistant", content: answer } }],
          usage: { prompt_tokens: 3, completion_tokens: 2, total_tokens: 5 },
        }),
      );
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  service.url = `http://127.0.0.1:${port}/v1`;
  service.close = () => server.close();
  service.goAway = () =>
    new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    });
  service.comeBack = () => new Promise((resolve) => server.listen(port, "127.0.0.1", resolve));
  return service;
}

/**
 * The program, started with a connection to `service`, and the editors opened for it. `env` adds to the
 * program's environment.
 */
export async function startDesk({ env } = {}) {
  const service = await startAiService();
  const program = await Program.start([], { env });
  const main = await program.mainPage();
  const invoke = (command, args) =>
    main.evaluate((name, values) => window.shell.invoke(name, values), command, args);
  // Created through the program, as the connection form does: it enables the built-in AI actions.
  await invoke("create_connection", { connection: localConnections(service.url).llm });
  // The splash hands over to the main window first.
  await waitFor("the splash to close", () => !program.hasPage("splash.html"));
  await sleep(1000);

  const editors = [];
  const owners = [];
  const desk = {
    service,
    program,
    main,
    invoke,

    async action(id) {
      const actions = await invoke("get_actions");
      const list = Array.isArray(actions) ? actions : actions.actions;
      return list.find((a) => a.id === id);
    },

    async changeAction(id, change) {
      const action = await desk.action(id);
      assert.ok(action, `no action ${id}`);
      await invoke("update_action", { actionId: id, action: { ...action, ...change } });
    },

    /** Adds an action of the user's own, or replaces the one with its id. */
    async putAction(action) {
      const full = {
        kind: "user",
        description: "",
        enabled: true,
        hotkey_execution_mode: "paste",
        ...action,
      };
      if (await desk.action(action.id)) await invoke("update_action", { actionId: action.id, action: full });
      else await invoke("create_action", { action: full });
    },

    /** Writes `text` to a file of the home folder and opens it in the editor, all of it selected. */
    async editorWith(name, text) {
      const file = join(process.env.HOME, name);
      writeFileSync(file, text);
      const editor = await openInEditor(file);
      editors.push(editor.child);
      return editor;
    },

    /** Another program copies `data` as `target`; xclip serves it until someone else owns the clipboard. */
    async copyAs(target, data) {
      const owner = spawn("xclip", ["-selection", "clipboard", "-t", target, "-i"], {
        stdio: ["pipe", "ignore", "ignore"],
      });
      owner.stdin.end(data);
      owners.push(owner);
      // Our program may offer the same form; only the content tells that xclip has taken over.
      const bytes = Buffer.from(data);
      await waitFor(`${target} on the clipboard`, () => clipboardAs(target)?.equals(bytes));
    },

    /** Where the overlay of the page `hash` ("#result-overlay") stands, or undefined while it is away. */
    async overlayAt(hash) {
      const page = await pageByHash(program, hash);
      return page.evaluate(() =>
        document.visibilityState === "visible" && window.screenX > -5000
          ? { x: window.screenX, y: window.screenY, width: window.outerWidth, height: window.outerHeight }
          : undefined,
      );
    },

    async stop() {
      for (const editor of editors) editor.kill("SIGKILL");
      for (const owner of owners) owner.kill();
      await program.stop();
      service.close();
    },
  };
  return desk;
}

/** What the clipboard offers as `target`, or undefined when it offers no such form. */
export function clipboardAs(target) {
  try {
    return execFileSync("xclip", ["-selection", "clipboard", "-o", "-t", target], {
      stdio: ["ignore", "pipe", "ignore"],
      maxBuffer: 64 << 20,
      timeout: 5000,
    });
  } catch {
    return undefined;
  }
}

export const clipboardText = () => clipboardAs("UTF8_STRING")?.toString("utf8");

export const clipboardTargets = () =>
  (clipboardAs("TARGETS")?.toString("utf8") ?? "").split("\n").filter(Boolean);

export const press = (keys) => xdotool("key", keys);

/** Saves the editor's file and answers it without the line end the editor may add. */
export const saved = async (editor) => (await saveEditor(editor)).replace(/\n$/, "");

/** Waits until the editor's file holds `wanted` and answers what it holds. */
export const savedWhen = (editor, what, wanted, timeoutMs = 15_000) =>
  waitFor(
    what,
    async () => {
      const text = await saved(editor);
      return wanted(text) && text;
    },
    timeoutMs,
  );

/** The window that has the keyboard. */
export const focusedWindow = () => execFileSync("xdotool", ["getwindowfocus"], { encoding: "utf8" }).trim();
