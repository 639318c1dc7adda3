// The chat window in the real program, against a loopback AI service: the user opens it by its hotkey,
// holds a conversation, attaches files and carries a result on in it.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { basename, join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { toneWav, writeDocx, writePdf, writePng, writeXlsx } from "./chat_files.mjs";
import { declineSetup, localConnections, shoot, text } from "./main_window.mjs";
import { dataDir, Program, pageByHash, programPath, readLog, waitFor, xdotool } from "./program.mjs";

const hostile = (port) =>
  [
    "Here you go.",
    "<script>window.ran = 'script'</script>",
    `<img src="http://127.0.0.1:${port}/pixel.png" onerror="window.ran = 'onerror'">`,
    `![tracker](http://127.0.0.1:${port}/pixel.png)`,
    "<a href=\"javascript:window.ran = 'link'\">open me</a>",
    "<div onmouseover=\"window.ran = 'handler'\">hover</div>",
    `<form action="http://127.0.0.1:${port}/steal"><input name="q" value="x"><button>Send</button></form>`,
  ].join("\n\n");

/** An OpenAI-shaped service that keeps every request and answers by what the last message asks for. */
const service = { requests: [], transcriptions: [], pixels: 0, failing: false };
const server = createServer((request, response) => {
  let body = "";
  request.on("data", (chunk) => (body += chunk));
  request.on("end", () => {
    if (request.url.endsWith("/audio/transcriptions")) {
      service.transcriptions.push(body);
      response.setHeader("content-type", "application/json");
      response.end(JSON.stringify({ text: "buy more pears" }));
      return;
    }
    if (!request.url.endsWith("/chat/completions")) {
      service.pixels += 1;
      response.end();
      return;
    }
    const sent = JSON.parse(body);
    service.requests.push(sent);
    const last = sent.messages.at(-1).content;
    const said = Array.isArray(last) ? last.map((part) => part.text ?? "").join(" ") : String(last);
    response.setHeader("content-type", "application/json");
    if (service.failing) {
      response.statusCode = 500;
      response.end(JSON.stringify({ error: { message: "model overloaded" } }));
      return;
    }
    const answer = said.includes("TABLE")
      ? "| fruit | count |\n|---|---|\n| pear | 2 |\n\n```js\nconst total = 2;\n```"
      : said.includes("HOSTILE")
        ? hostile(server.address().port)
        : `Echo: ${said.slice(0, 60)}`;
    response.end(
      JSON.stringify({
        choices: [{ message: { role: "assistant", content: answer } }],
        usage: { prompt_tokens: 7, completion_tokens: 5, total_tokens: 12 },
      }),
    );
  });
});

let program;
let main;
let chat;

const invoke = (command, args) =>
  main.evaluate((name, values) => window.shell.invoke(name, values), command, args);

// What the microphone hears while the program runs.
const microphone = join(process.env.HOME, "microphone.wav");

async function startProgram() {
  program = await Program.start([], { microphone });
  main = await program.page("index.html");
  await waitFor("the core", () => main.evaluate(() => window.shell.invoke("get_health")));
  chat = await pageByHash(program, "#chat-overlay");
  chat.on("console", (message) => message.type() === "error" && console.log(`chat page: ${message.text()}`));
  await waitFor("the splash to close", () => !program.hasPage("splash.html"));
}

before(async () => {
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  writeFileSync(microphone, toneWav());
  await startProgram();
  for (const connection of Object.values(localConnections(`http://127.0.0.1:${server.address().port}/v1`)))
    await invoke("create_connection", { connection });
  await invoke("patch_settings", {
    patch: { chat_hotkey: "<ctrl>+<alt>+j", chat_overlay_scale: 1.0, chat_stt_connection_id: "speech" },
  });
  await waitFor("the hotkey service to take the chat hotkey", () => readLog().includes("<ctrl>+<alt>+j"));
});

after(async () => {
  await program?.stop();
  server.close();
});

const chatShown = () =>
  waitFor("the chat on screen", () =>
    chat.evaluate(() => document.visibilityState === "visible" && !!document.querySelector(".chat-window")),
  );
const bubbles = (role) =>
  chat.evaluate(
    (role) =>
      [...document.querySelectorAll(`.chat-${role} .chat-bubble`)].map((node) => node.textContent.trim()),
    role,
  );

/** Types a message as the user does and waits until the reply or the failure is shown. */
async function say(message) {
  const shown = await chat.evaluate(() => document.querySelectorAll(".chat-assistant, .chat-error").length);
  await waitFor("the input", () => chat.evaluate(() => !document.querySelector("textarea")?.disabled));
  await chat.focus("textarea");
  await chat.keyboard.type(message);
  await chat.keyboard.press("Enter");
  await waitFor(`the answer to "${message.slice(0, 20)}"`, () =>
    chat.evaluate(
      (shown) =>
        document.querySelectorAll(".chat-assistant, .chat-error").length > shown &&
        !document.querySelector(".chat-typing"),
      shown,
    ),
  );
  // The list follows the conversation down to what just came.
  await waitFor(
    "the newest message in view",
    () =>
      chat.evaluate(() => {
        const list = document.querySelector(".chat-messages").getBoundingClientRect();
        const newest = [...document.querySelectorAll(".chat-message, .chat-error")].at(-1);
        return newest.getBoundingClientRect().bottom <= list.bottom + 1;
      }),
    2000,
  );
}

const geometry = (id) => {
  const shell = execFileSync("xdotool", ["getwindowgeometry", "--shell", id], { encoding: "utf8" });
  const value = (name) => Number(shell.match(new RegExp(`${name}=(-?\\d+)`))[1]);
  return { id, x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
};

/** The program's windows on screen. */
function programWindows() {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--classname", "brindlewharf"], {
      encoding: "utf8",
    })
      .split("\n")
      .filter(Boolean)
      .map(geometry);
  } catch {
    return [];
  }
}

/** How many of the program's windows on screen the window manager keeps above all others. */
function windowsAbove() {
  return programWindows().filter(({ id }) =>
    execFileSync("xprop", ["-id", id, "_NET_WM_STATE"], { encoding: "utf8" }).includes("_NET_WM_STATE_ABOVE"),
  ).length;
}

const activeConversation = async () => {
  const [first] = await invoke("get_chat_conversations");
  return invoke("get_chat_conversation", { id: first.id });
};

test("the hotkey opens the chat, and a second message carries the first exchange", async () => {
  const other = spawn("xmessage", ["-geometry", "300x80+900+600", "another program"], { stdio: "ignore" });
  try {
    await sleep(800);
    xdotool("mousemove", 1000, 630, "click", 1);
    xdotool("mousemove", 200, 150);
    xdotool("key", "ctrl+alt+j");
    await chatShown();
  } finally {
    other.kill();
  }
  await shoot("chat-empty-1.0");
  // The quiet buttons stay quiet under the pointer: no button gradient behind a tab or an icon.
  for (const selector of [".chat-tab-open", ".chat-icon-button", ".chat-voice"]) {
    await chat.hover(selector);
    assert.equal(await chat.$eval(selector, (button) => getComputedStyle(button).backgroundImage), "none");
  }
  // A chat is a window like any other, which the user can put behind the others.
  assert.equal(windowsAbove(), 0);

  // The keyboard is the chat's: the first words go in from the desktop's keyboard.
  xdotool("type", "--delay", "20", "Hello there");
  await waitFor("the typed words", () =>
    chat.evaluate(() => document.querySelector("textarea").value === "Hello there"),
  );
  await say("");
  await say("And again");
  // The connection's own system prompt goes first; what matters is what follows it.
  const [first, second] = service.requests
    .slice(-2)
    .map((request) => ({ messages: request.messages.filter((message) => message.role !== "system") }));
  assert.deepEqual(
    first.messages.map((message) => message.role),
    ["user"],
  );
  assert.deepEqual(
    second.messages.map(({ role, content }) => [role, content]),
    [
      ["user", "Hello there"],
      ["assistant", "Echo: Hello there"],
      ["user", "And again"],
    ],
  );
  assert.deepEqual(await bubbles("assistant"), ["Echo: Hello there", "Echo: And again"]);
});

test("a table and a code block render, and a hostile reply runs nothing and loads nothing", async () => {
  await say("Show me a TABLE");
  const drawn = await chat.evaluate(() => {
    const reply = [...document.querySelectorAll(".chat-assistant .chat-markdown")].at(-1);
    return {
      cells: [...reply.querySelectorAll("td")].map((cell) => cell.textContent),
      code: reply.querySelector("pre code")?.textContent,
    };
  });
  assert.deepEqual(drawn, { cells: ["pear", "2"], code: "const total = 2;\n" });
  await shoot("chat-table-1.0");

  const address = chat.url();
  await say("Be HOSTILE");
  const reply = await chat.evaluate(() => {
    const bubble = [...document.querySelectorAll(".chat-assistant .chat-markdown")].at(-1);
    return {
      html: bubble.innerHTML,
      links: [...bubble.querySelectorAll("a")].map((link) => link.getAttribute("href")),
    };
  });
  for (const fragment of ["<script", "<img", "onerror", "onmouseover", "<form", "<input", "javascript:"])
    assert.ok(!reply.html.includes(fragment), `${fragment} in ${reply.html}`);
  // What is left of the link and the handler's element is there to click and to point at.
  await chat.evaluate(() => {
    const bubble = [...document.querySelectorAll(".chat-assistant .chat-markdown")].at(-1);
    for (const element of bubble.querySelectorAll("a, div")) {
      element.dispatchEvent(new MouseEvent("mouseover", { bubbles: true }));
      element.click();
    }
  });
  await sleep(500);
  assert.equal(await chat.evaluate(() => window.ran), undefined);
  assert.equal(chat.url(), address);
  assert.equal(service.pixels, 0);
});

test("a failed send leaves the conversation as it was and shows the error", async () => {
  const before = await activeConversation();
  service.failing = true;
  try {
    await say("This one FAILS");
  } finally {
    service.failing = false;
  }
  const [error] = (await bubbles("error")).slice(-1);
  assert.match(error, /overloaded|500/);
  assert.deepEqual((await activeConversation()).messages, before.messages);
  // The user's words stay on screen above the error, to send again.
  assert.equal((await bubbles("user")).at(-1), "This one FAILS");
  await shoot("chat-error-1.0");
});

test("the microphone button puts what the main window's recorder heard after the typed words", async () => {
  const heard = service.transcriptions.length;
  await chat.focus("textarea");
  await chat.keyboard.type("Please");
  await chat.click(".chat-voice");
  await waitFor("the recording", () =>
    chat.evaluate(() => document.querySelector(".chat-voice").classList.contains("recording")),
  );
  await sleep(1500);
  await shoot("chat-voice-recording-1.0");
  await chat.click(".chat-voice");
  await waitFor("the transcript in the input", () =>
    chat.evaluate(() => document.querySelector("textarea").value === "Please buy more pears"),
  );
  assert.equal(await chat.evaluate(() => document.querySelector(".chat-voice").className), "chat-voice idle");
  // The speech connection heard one recording, as a WAV file.
  assert.equal(service.transcriptions.length, heard + 1);
  assert.match(service.transcriptions.at(-1), /RIFF[\s\S]{4}WAVE/);
  const entry = (await invoke("get_history")).find((candidate) => candidate.action_id === "__chat_stt__");
  assert.equal(entry?.output_full || entry?.output_preview, "buy more pears");

  await say("");
  assert.equal(service.requests.at(-1).messages.at(-1).content, "Please buy more pears");
});

test("a PDF, a Word document, a picture and a recording chosen in the open dialog reach the service", async () => {
  const folder = join(process.env.HOME, "attachments");
  mkdirSync(folder, { recursive: true });
  const files = ["report.pdf", "letter.docx", "chart.png", "memo.wav"].map((name) => join(folder, name));
  writePdf(files[0], "Quarterly figures rose");
  writeDocx(files[1], "Dear team, the party is on Friday");
  writePng(files[2]);
  writeFileSync(files[3], toneWav());
  // Chosen in the open dialog, typed in as the user may do.
  await chat.click(`[aria-label="${text("chat.attach")}"]`);
  await chat.evaluate((wanted) => {
    [...document.querySelectorAll(".chat-attach-menu button")].find((b) => b.textContent === wanted).click();
  }, text("chat.attach_file"));
  const dialog = await waitFor("the open dialog", () => {
    try {
      return execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Open$"], { encoding: "utf8" })
        .split("\n")
        .filter(Boolean)
        .at(-1);
    } catch {
      return undefined;
    }
  });
  xdotool("windowactivate", "--sync", dialog);
  await sleep(300);
  // Into the folder first, then the three names at once.
  xdotool("type", "--delay", "5", `${folder}/`);
  xdotool("key", "Return");
  await sleep(300);
  xdotool("type", "--delay", "5", files.map((file) => `"${basename(file)}"`).join(" "));
  await shoot("chat-open-dialog");
  // The first Return may only close the completion list of the name field.
  await waitFor("the dialog to close", async () => {
    xdotool("key", "Return");
    await sleep(400);
    try {
      execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Open$"], { stdio: "ignore" });
      return false;
    } catch {
      return true;
    }
  });
  await waitFor("four attachment cards", () =>
    chat.evaluate(() => document.querySelectorAll(".chat-pending-card").length === 4),
  );
  await shoot("chat-attachments-1.0");
  await say("Summarise these");

  const last = service.requests.at(-1).messages.at(-1);
  const parts = Array.isArray(last.content) ? last.content : [{ type: "text", text: last.content }];
  const words = parts
    .filter((part) => part.type === "text")
    .map((part) => part.text)
    .join("\n");
  assert.match(words, /^Summarise these/);
  assert.match(words, /report\.pdf\][\s\S]*Quarterly figures rose/);
  assert.match(words, /letter\.docx\][\s\S]*the party is on Friday/);
  // The recording was heard by the speech connection on the way.
  assert.match(words, /memo\.wav\][\s\S]*buy more pears/);
  const picture = parts.find((part) => part.type === "image_url")?.image_url.url ?? "";
  assert.equal(picture, `data:image/png;base64,${readFileSync(files[2]).toString("base64")}`);
  // The message shows what went with it: the picture small, the documents by name.
  const shown = await chat.evaluate(() => {
    const bubble = [...document.querySelectorAll(".chat-user")].at(-1);
    return {
      pictures: bubble.querySelectorAll(".chat-thumb").length,
      names: [...bubble.querySelectorAll(".chat-attachment-label")].map((label) => label.textContent).sort(),
    };
  });
  // In the order that the dialog gives, which is the typed one or its list's.
  assert.deepEqual(shown, { pictures: 1, names: ["📎 letter.docx", "📎 memo.wav", "📎 report.pdf"] });
});

test("what another program copied comes in from the attachment menu: a picture as a card, words in the field", async () => {
  const copy = (type, data) => {
    const owner = spawn("xclip", ["-quiet", "-selection", "clipboard", "-t", type, "-i"], {
      stdio: ["pipe", "ignore", "ignore"],
    });
    owner.stdin.end(data);
    return owner;
  };
  const fromClipboard = async () => {
    await chat.click(`[aria-label="${text("chat.attach")}"]`);
    await chat.evaluate((wanted) => {
      [...document.querySelectorAll(".chat-attach-menu button")]
        .find((b) => b.textContent === wanted)
        .click();
    }, text("chat.attach_clipboard"));
  };
  const picture = join(process.env.HOME, "copied.png");
  writePng(picture, "green");
  const owners = [copy("image/png", readFileSync(picture))];
  try {
    await fromClipboard();
    await waitFor("the copied picture as a card", () =>
      chat.evaluate(
        (name) =>
          document.querySelector(".chat-pending-name")?.textContent === name &&
          document.querySelector(".chat-pending-thumb")?.naturalWidth === 16 &&
          document.querySelector(".chat-pending-thumb")?.naturalHeight === 12,
        text("chat.clipboard_image"),
      ),
    );
    await chat.click(".chat-pending-remove");
    // Pasted into the field from the keyboard, the same picture becomes a card of its own.
    await chat.focus("textarea");
    xdotool("key", "ctrl+v");
    // The web engine names the picture it hands over, as a file of its own.
    await waitFor("the pasted picture as a card", () =>
      chat.evaluate(
        () =>
          document.querySelector(".chat-pending-name")?.textContent === "image.png" &&
          document.querySelector(".chat-pending-thumb")?.naturalWidth === 16,
      ),
    );
    assert.equal(await chat.evaluate(() => document.querySelector("textarea").value), "");
    await chat.click(".chat-pending-remove");

    owners.push(copy("UTF8_STRING", "words from another program"));
    await fromClipboard();
    await waitFor("the copied words in the field", () =>
      chat.evaluate(() => document.querySelector("textarea").value === "words from another program"),
    );
    assert.equal(await chat.evaluate(() => document.querySelectorAll(".chat-pending-card").length), 0);
  } finally {
    for (const owner of owners) owner.kill();
  }
  await chat.focus("textarea");
  await chat.keyboard.down("Control");
  await chat.keyboard.press("a");
  await chat.keyboard.up("Control");
  await chat.keyboard.press("Backspace");
});

/** Drags `files` from another program's window onto the chat and lets go; `onZone` runs over the drop zone. */
async function dragOntoChat(files, onZone = async () => {}) {
  const source = spawn(programPath.replace(/brindlewharf$/, "drag_source"), files, {
    stdio: ["ignore", "pipe", "ignore"],
  });
  let answer = "";
  source.stdout.on("data", (chunk) => (answer += chunk));
  try {
    const chatWindow = await waitFor("the chat's window", () =>
      programWindows().find((window) => window.width === 800 && window.height === 600),
    );
    const from = await waitFor("the drag source", () => {
      try {
        const id = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^drag source$"], {
          encoding: "utf8",
        }).trim();
        return id && geometry(id.split("\n")[0]);
      } catch {
        return undefined;
      }
    });
    xdotool("mousemove", from.x + 100, from.y + 60);
    await sleep(200);
    xdotool("mousedown", 1);
    const to = { x: chatWindow.x + 400, y: chatWindow.y + 300 };
    for (let step = 1; step <= 12; ++step) {
      xdotool(
        "mousemove",
        Math.round(from.x + 100 + ((to.x - from.x - 100) * step) / 12),
        Math.round(from.y + 60 + ((to.y - from.y - 60) * step) / 12),
      );
      await sleep(60);
    }
    await waitFor(
      "the drop zone",
      () => chat.evaluate(() => !!document.querySelector(".chat-drop-zone")),
      5000,
    );
    await onZone();
    xdotool("mouseup", 1);
    await waitFor("the drag's end", () => answer.includes("dropped"));
  } finally {
    source.kill();
  }
}

/** Takes the pending attachments away, one click at a time as the list redraws after each. */
const removePending = () =>
  waitFor("no pending attachments", () =>
    chat.evaluate(() => {
      const remove = document.querySelector(".chat-pending-remove");
      remove?.click();
      return !remove;
    }),
  );

test("files dragged from another program onto the chat arrive as attachments and never open in it", async () => {
  const folder = join(process.env.HOME, "dragged");
  mkdirSync(folder, { recursive: true });
  const files = [join(folder, "minutes.docx"), join(folder, "photo.png")];
  writeDocx(files[0], "Minutes of the meeting");
  writePng(files[1], "blue");
  const address = chat.url();
  await dragOntoChat(files, () => shoot("chat-drop-1.0"));
  await waitFor("the two dropped files as cards", () =>
    chat.evaluate(
      () =>
        [...document.querySelectorAll(".chat-pending-name")].map((name) => name.textContent).join(",") ===
        "minutes.docx,photo.png",
    ),
  );
  assert.equal(chat.url(), address);
  assert.equal(await chat.evaluate(() => !!document.querySelector(".chat-drop-zone")), false);
  await removePending();
});

/** The most memory that the process has held at once, in bytes. */
const peakMemory = (pid) =>
  Number(readFileSync(`/proc/${pid}/status`, "utf8").match(/VmHWM:\s+(\d+)/)[1]) * 1024;

test("Office files of a few KB built to swell are refused at once, say why, and leave the core small", async () => {
  const folder = join(process.env.HOME, "swelling");
  mkdirSync(folder, { recursive: true });
  const repeated = join(folder, "repeated.xlsx");
  const wide = join(folder, "wide.xlsx");
  const fine = join(folder, "fine.docx");
  // Every cell shows one long shared string; one cell at the far right of every row.
  const cells = `<row>${'<c t="s"><v>0</v></c>'.repeat(20)}</row>`.repeat(2000);
  writeXlsx(repeated, cells, ["x".repeat(1 << 20)]);
  writeXlsx(
    wide,
    Array.from({ length: 5000 }, (_, row) => `<row><c r="XFD${row + 1}"><v>1</v></c></row>`).join(""),
  );
  writeDocx(fine, "Still attached");
  for (const file of [repeated, wide])
    assert.ok(statSync(file).size < 16_384, `${file}: ${statSync(file).size}`);

  const before = peakMemory(program.child.pid);
  for (const file of [repeated, wide]) {
    const started = performance.now();
    const refused = await chat.evaluate(
      (path) => window.shell.invoke("prepare_chat_attachment", { filePath: path }).then(() => "", String),
      file,
    );
    assert.ok(performance.now() - started < 1000, `${file} took ${performance.now() - started} ms`);
    assert.match(refused, /holds more than/);
  }
  // Dropped with an ordinary document, the swollen ones say why and the ordinary one comes all the same.
  const errors = () =>
    chat.evaluate(() => [...document.querySelectorAll(".chat-error")].map((node) => node.textContent));
  const shown = (await errors()).length;
  await dragOntoChat([repeated, wide, fine]);
  await waitFor("the two refusals", async () => (await errors()).length === shown + 2);
  await waitFor("the ordinary document as a card", () =>
    chat.evaluate(() =>
      [...document.querySelectorAll(".chat-pending-name")].some((name) => name.textContent === "fine.docx"),
    ),
  );
  await shoot("chat-drop-refused-1.0");
  const refusals = (await errors()).slice(shown);
  assert.match(
    refusals[0],
    new RegExp(`${text("chat.attachment_failed_label")}: repeated\\.xlsx.*8 MiB of text`),
  );
  assert.match(
    refusals[1],
    new RegExp(`${text("chat.attachment_failed_label")}: wide\\.xlsx.*2 million cells`),
  );
  assert.ok(
    peakMemory(program.child.pid) - before < 100 << 20,
    `grew by ${peakMemory(program.child.pid) - before}`,
  );
  await removePending();
});

test("a result pop-up turns into a chat that goes on from the result", async () => {
  await invoke("hide_chat_overlay");
  await invoke("show_result_overlay", { text: "Paris is the capital.", position: "cursor", durationSecs: 0 });
  const result = await pageByHash(program, "#result-overlay");
  await waitFor("the result pop-up", () =>
    result.evaluate(
      () => document.visibilityState === "visible" && document.body.textContent.includes("Paris"),
    ),
  );
  await result.click(`[aria-label="${text("overlay.btn.to_chat")}"]`);
  await chatShown();
  await waitFor("the result as the first reply", () =>
    chat.evaluate(
      () =>
        !!document.querySelector(".chat-result-header") &&
        document.querySelector(".chat-assistant")?.textContent.includes("Paris is the capital."),
    ),
  );
  assert.equal(await result.evaluate(() => document.visibilityState), "hidden");
  assert.equal(windowsAbove(), 0);
  await shoot("chat-result-1.0");
  await say("Say it shorter");
  const sent = service.requests.at(-1).messages;
  assert.deepEqual(
    sent.slice(-2).map((message) => [message.role, message.content]),
    [
      ["assistant", "Paris is the capital."],
      ["user", "Say it shorter"],
    ],
  );
});

test("conversations survive a restart only while persistence is on", async () => {
  const file = join(dataDir(), "chat_history.json");
  assert.equal(existsSync(file), false);
  await program.stop();
  await startProgram();
  assert.deepEqual(await invoke("get_chat_conversations"), []);

  const created = await invoke("create_chat_conversation", {
    connectionId: "local",
    systemPrompt: null,
    context: null,
  });
  await invoke("send_chat_message", {
    conversationId: created.id,
    content: "Remember me",
    imageBase64: null,
    attachedText: null,
  });
  await invoke("patch_settings", { patch: { chat_persist_history: true } });
  await waitFor("the conversations on disk", () => existsSync(file));
  await program.stop();
  await startProgram();
  const kept = await invoke("get_chat_conversation", { id: created.id });
  assert.deepEqual(
    kept.messages.map((message) => message.content),
    ["Remember me", "Echo: Remember me"],
  );

  await invoke("patch_settings", { patch: { chat_persist_history: false } });
  await waitFor("the file gone", () => !existsSync(file));
});

test("a conversation of 500 messages opens in under a second, and typing leaves its messages alone", async () => {
  const conversation = (id) => ({
    id,
    title: id,
    connection_id: "local",
    messages: Array.from({ length: 500 }, (_, index) => ({
      role: index % 2 ? "assistant" : "user",
      content:
        index % 2 ? `**Answer ${index}**\n\n- one\n- two\n\n\`code ${index}\`` : `Question ${index} of ${id}`,
      timestamp: 1_800_000_000 + index,
    })),
    created_at: "2027-01-15T08:00:00.000+00:00",
    updated_at: "2027-01-15T08:00:00.000+00:00",
  });
  // Kept on disk only while persistence is on, which the program then reads at its start.
  await invoke("patch_settings", { patch: { chat_persist_history: true } });
  await program.stop();
  writeFileSync(
    join(dataDir(), "chat_history.json"),
    JSON.stringify({ catalog_version: 1, conversations: [conversation("first"), conversation("second")] }),
  );
  await startProgram();
  const times = [];
  for (const id of ["first", "second", "first", "second"]) {
    await chat.evaluate((id) => {
      window.drawn = new Promise((resolve) => {
        const check = () =>
          document.querySelectorAll(".chat-message").length === 500 &&
          document.querySelector(".chat-user")?.textContent.includes(`of ${id}`)
            ? requestAnimationFrame(() => resolve(Date.now()))
            : setTimeout(check, 5);
        check();
      });
    }, id);
    const started = Date.now();
    await invoke("show_chat_overlay", { conversationId: id });
    times.push((await chat.evaluate(() => window.drawn)) - started);
  }
  console.log(`500 messages, show call to drawn: ${times.join(", ")} ms`);
  assert.ok(Math.min(...times) < 1000, `${times}`);

  // Every change under the message list is counted while the user types.
  await chat.evaluate(() => {
    window.listChanges = 0;
    new MutationObserver((records) => {
      window.listChanges += records.length;
    }).observe(document.querySelector(".chat-messages"), {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
    });
  });
  await chat.focus("textarea");
  const phrase = "typing in a long conversation";
  const started = Date.now();
  await chat.keyboard.type(phrase);
  await waitFor("the typed text", () =>
    chat.evaluate((phrase) => document.querySelector("textarea").value === phrase, phrase),
  );
  const perKey = (Date.now() - started) / phrase.length;
  console.log(`typing beside 500 messages: ${perKey.toFixed(1)} ms a key`);
  assert.equal(await chat.evaluate(() => window.listChanges), 0);
  await shoot("chat-long-1.0");
});

test("the full chat, its settings and a result chat fit their windows at scale 1.0 and 1.4", async () => {
  const fits = () =>
    chat.evaluate(() => {
      const inside = (selector) => {
        const box = document.querySelector(selector)?.getBoundingClientRect();
        return !!box && box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
      };
      return {
        send: inside(".chat-send"),
        attach: inside(".chat-icon-button"),
        close: inside(".btn-bar:last-child"),
      };
    });
  const allFit = { send: true, attach: true, close: true };
  for (const scale of [1.0, 1.4]) {
    await invoke("patch_settings", { patch: { chat_overlay_scale: scale } });
    await invoke("show_chat_overlay", { conversationId: "second" });
    await chatShown();
    await sleep(500);
    assert.deepEqual(await fits(), allFit, `full chat at ${scale}`);
    await shoot(`chat-full-${scale.toFixed(1)}`);
    await chat.click(`[aria-label="${text("chat.settings")}"]`);
    await waitFor("the settings panel", () =>
      chat.evaluate(() => !!document.querySelector(".chat-settings")),
    );
    assert.deepEqual(await fits(), allFit, `settings at ${scale}`);
    await shoot(`chat-settings-${scale.toFixed(1)}`);

    await chat.click(`[aria-label="${text("chat.new_conversation")}"]`);
    await waitFor("the suggestions", () =>
      chat.evaluate(() => !!document.querySelector(".chat-suggestions")),
    );
    await shoot(`chat-new-${scale.toFixed(1)}`);

    await invoke("convert_popup_to_chat", {
      resultText: "Paris is the capital of France.",
      inputText: "What is the capital of France?",
      connectionId: "local",
    });
    await waitFor("the result chat", () =>
      chat.evaluate(() => !!document.querySelector(".chat-result-header")),
    );
    await sleep(500);
    await shoot(`chat-result-${scale.toFixed(1)}`);
    assert.deepEqual(await fits(), allFit, `result chat at ${scale}`);
  }
});

test("a result chat that hides itself stays above the other windows until it does", async () => {
  const { id } = await invoke("create_chat_conversation", {
    connectionId: "local",
    systemPrompt: null,
    context: null,
  });
  await invoke("show_chat_overlay", {
    conversationId: id,
    resultChatMode: true,
    sizingText: "Short",
    durationSecs: 2,
  });
  await chatShown();
  await waitFor("the chat above the others", () => windowsAbove() === 1, 3000);
  await waitFor("the chat hidden by its timer", () =>
    chat.evaluate(() => document.visibilityState === "hidden"),
  );
  await invoke("show_chat_overlay", { conversationId: id });
  await chatShown();
  await waitFor("the chat among the others again", () => windowsAbove() === 0, 3000);
});

test("the chat hotkey puts an open chat away and brings it back, and Escape puts away a chat it opened", async () => {
  const hidden = (how) =>
    waitFor(`the chat hidden by ${how}`, () => chat.evaluate(() => document.visibilityState === "hidden"));
  const shows = () => readLog().split("Chat overlay shown").length;
  // Presses closer than 300 ms count as one, and the page is visible a moment before its show is through.
  const press = async (keys) => {
    await sleep(400);
    xdotool("key", keys);
  };
  const opened = async (before) => {
    await chatShown();
    await waitFor("the show to end", () => shows() > before);
  };
  await chatShown();
  await press("ctrl+alt+j");
  await hidden("its hotkey");
  let before = shows();
  await press("ctrl+alt+j");
  await opened(before);
  await press("Escape");
  await hidden("Escape");
  before = shows();
  await press("ctrl+alt+j");
  await opened(before);

  // The main window's chat button opens it too, once the first start's question is answered.
  await invoke("hide_chat_overlay");
  await declineSetup(main);
  await main.click('[data-tour-id="chat-button"]');
  await chatShown();
});
