import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { click, shoot } from "./main_window.mjs";
import {
  dataDir,
  isAlive,
  ourPrograms,
  Program,
  readLog,
  runToEnd,
  screenshot,
  trayIconCentre,
  waitFor,
  xdotool,
} from "./program.mjs";

const shots = process.env.BRINDLEWHARF_SHOTS;
const running = new Set();
// A test that fails half-way must not leave its program running: the next start would find it.
afterEach(async () => {
  for (const program of running) await program.stop();
  running.clear();
});

async function start(args, options) {
  const program = await Program.start(args, options);
  running.add(program);
  return program;
}

async function end(program) {
  running.delete(program);
  return program.stop();
}

const visible = (page) => page.evaluate(() => document.visibilityState === "visible");

test("the splash shows first, then the main window answers through window.shell", async () => {
  const program = await start();
  const main = await program.page("index.html");
  assert.equal(await main.evaluate(() => window.shell.label), "main");

  const health = await waitFor("get_health", () => main.evaluate(() => window.shell.invoke("get_health")));
  assert.deepEqual(health, { status: "ok", version: "1.0.2" });
  await waitFor("the main window", () => visible(main));
  await waitFor("the splash to close", () => !program.hasPage("splash.html"));
  if (shots) screenshot(`${shots}/main-window.png`);

  const log = readLog();
  assert.ok(log.indexOf("[setup] Showing the splash") < log.indexOf("[close_splash] called"), log);
  const rejected = await main.evaluate(() =>
    window.shell.invoke("no_such_command").then(
      () => "",
      (e) => e,
    ),
  );
  assert.match(rejected, /no_such_command/);

  const events = await main.evaluate(async () => {
    const heard = [];
    const stop = await window.shell.listen("probe", (payload) => heard.push(payload));
    await window.shell.emit("probe", { n: 1 });
    await window.shell.emitTo("main", "probe", [2]);
    await window.shell.emitTo("splashscreen", "probe", 3);
    await window.shell.emit("probe");
    await new Promise((resolve) => setTimeout(resolve, 200));
    stop();
    await window.shell.emit("probe", 4);
    await new Promise((resolve) => setTimeout(resolve, 200));
    return heard;
  });
  assert.deepEqual(events, [{ n: 1 }, [2], null]);
  const refusedOperation = await main.evaluate(() =>
    window.shell.window.setSize("wide", 1).then(
      () => "",
      (e) => e,
    ),
  );
  assert.match(refusedOperation, /setSize/);
  const drops = await main.evaluate(async () => {
    const heard = [];
    const stop = await window.shell.window.onFileDrop((drop) => heard.push(drop));
    const spoofed = await window.shell.emit("shell:file-drop", { type: "drop", paths: ["/etc/passwd"] }).then(
      () => "sent",
      () => "refused",
    );
    await new Promise((resolve) => setTimeout(resolve, 200));
    stop();
    return { spoofed, heard: heard.length };
  });
  assert.deepEqual(drops, { spoofed: "refused", heard: 0 });
  await end(program);
});

/** The web engine's renderers below `pid`, found by their command lines. */
function renderersOf(pid) {
  let children = [];
  try {
    children = execFileSync("pgrep", ["-P", String(pid)], { encoding: "utf8" })
      .split("\n")
      .filter(Boolean);
  } catch {}
  return children.flatMap((child) => {
    const own = readFileSync(`/proc/${child}/cmdline`, "utf8").includes("--type=renderer")
      ? [Number(child)]
      : [];
    return [...own, ...renderersOf(child)];
  });
}

test("when the renderers are killed the core runs on and the pages come back", async () => {
  const program = await start();
  const main = await program.page("index.html");
  await waitFor("get_health", () => main.evaluate(() => window.shell.invoke("get_health")));
  await waitFor("the splash to close", () => !program.hasPage("splash.html"));
  const renderers = renderersOf(program.child.pid);
  assert.ok(renderers.length > 0, "the pages have renderers");
  for (const pid of renderers) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {} // One that ended by itself since it was listed, such as a spare renderer.
  }

  await waitFor("the page to be loaded again", () => readLog().includes("[webview] The page of main ended"));
  // Every page of the program shares one renderer, so all of them load again at once in the new one: on a
  // busy machine that takes a while.
  const reload = 60_000;
  const again = await waitFor(
    "the main page's new start",
    async () => {
      const page = await program.page("index.html");
      return (await page.evaluate(() => window.shell.invoke("get_health")).catch(() => undefined)) && page;
    },
    reload,
  );
  assert.deepEqual(
    await again.evaluate(() => window.shell.invoke("get_settings").then((s) => typeof s)),
    "object",
  );
  assert.ok(isAlive(program.child.pid), "the core never stopped");
  await waitFor("the main window", () => visible(again), reload);
  await waitFor(
    "its content",
    () =>
      // biome-ignore lint/performance/useDomNodeTextContent: what is drawn counts here, not what the tree holds
      again.evaluate(() => document.body.innerText.trim().length > 0),
    reload,
  );
  await sleep(1000);
  if (shots) screenshot(`${shots}/after-renderer-end.png`);
});

test("pages stay inside the program", async () => {
  const program = await start();
  const main = await program.page("index.html");
  await waitFor("the page to load", () => main.evaluate(() => document.readyState === "complete"));
  const outcome = await main.evaluate(async () => {
    const opened = window.open("https://brindlewharf.example/");
    const local = await new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve("loaded");
      image.onerror = () => resolve("refused");
      image.src = "file:///etc/hostname";
    });
    const inline = document.createElement("script");
    inline.textContent = "window.inlineRan = true";
    document.head.append(inline);
    return { opened: opened === null, local, inline: window.inlineRan === true };
  });
  assert.deepEqual(outcome, { opened: true, local: "refused", inline: false });
  await main.evaluate(() => {
    location.href = "https://brindlewharf.example/";
  });
  await sleep(500);
  assert.equal(new URL(main.url()).protocol, "brindlewharf:");
  await end(program);
});

test("the licences page shows a component's text under the page policy", async () => {
  const program = await start();
  const main = await program.page("index.html");
  await waitFor("the page to load", () => main.evaluate(() => document.readyState === "complete"));
  await main.evaluate(() => {
    location.href = "/third-party-licenses.html";
  });
  const text = await waitFor("the licence text", () =>
    main.evaluate(() => {
      const item = document.querySelector("details[data-lid='r_0']");
      if (!item) return undefined;
      item.open = true;
      return item.querySelector(".text")?.textContent || undefined;
    }),
  );
  assert.ok(text.length > 100, text);
  await end(program);
});

test("the main window may record sound without asking, and nothing more", async () => {
  const program = await start();
  const main = await program.page("index.html");
  await waitFor("the page to load", () => main.evaluate(() => document.readyState === "complete"));
  const ask = (constraints) =>
    main.evaluate(
      (wanted) =>
        navigator.mediaDevices.getUserMedia(wanted).then(
          (stream) => stream.getTracks().map((track) => track.kind),
          (error) => error.name,
        ),
      constraints,
    );
  assert.deepEqual(await ask({ audio: true }), ["audio"]);
  assert.equal(await ask({ video: true }), "NotAllowedError");
  await end(program);
});

test("the clipboard takes text from the pages and gives it to other programs", async () => {
  const program = await start();
  const main = await program.page("index.html");
  await waitFor("the state", () => main.evaluate(() => window.shell.invoke("get_health")));
  await main.evaluate(() => window.shell.invoke("write_clipboard", { text: "Grüße from the wharf" }));
  const pasted = execFileSync("xclip", ["-selection", "clipboard", "-o"], {
    encoding: "utf8",
    timeout: 5_000,
  });
  assert.equal(pasted, "Grüße from the wharf");
  await end(program);
});

test("the page keeps its zoom when Ctrl and the mouse wheel are used", async () => {
  const program = await start();
  const main = await program.page("index.html");
  await waitFor("the main window", () => visible(main));
  await sleep(1500);
  const before = await main.evaluate(() => ({
    ratio: window.devicePixelRatio,
    x: Math.round(window.screenX + window.outerWidth / 2),
    y: Math.round(window.screenY + window.outerHeight / 2),
  }));
  xdotool("mousemove", "--sync", before.x, before.y);
  xdotool("keydown", "ctrl");
  xdotool("click", "4");
  xdotool("click", "4");
  xdotool("keyup", "ctrl");
  await sleep(800);
  assert.equal(await main.evaluate(() => window.devicePixelRatio), before.ratio);
  await end(program);
});

test("a patched setting survives a restart", async () => {
  let program = await start();
  let main = await program.page("index.html");
  const answer = await waitFor("the state", () =>
    main.evaluate(() => window.shell.invoke("patch_settings", { patch: { result_overlay_scale: 1.75 } })),
  );
  assert.equal(answer.result_overlay_scale, 1.75);
  await end(program);

  program = await start();
  main = await program.page("index.html");
  const settings = await waitFor("the state", () => main.evaluate(() => window.shell.invoke("get_settings")));
  assert.equal(settings.result_overlay_scale, 1.75);
  const refused = await main.evaluate(() =>
    window.shell.invoke("patch_settings", { patch: 5 }).then(
      () => "",
      (error) => error,
    ),
  );
  assert.match(refused, /patch/);
  await end(program);
});

test("settings that cannot be used never stop the start", async () => {
  const file = join(dataDir(), "settings.json");
  for (const bad of ["{ not json", "[".repeat(200_000), `{"padding": "${"x".repeat(12 * 1024 * 1024)}"}`]) {
    mkdirSync(dataDir(), { recursive: true });
    writeFileSync(file, bad);
    const program = await start();
    const main = await program.page("index.html");
    const health = await waitFor("get_health", () => main.evaluate(() => window.shell.invoke("get_health")));
    assert.equal(health.status, "ok");
    await end(program);
  }
  rmSync(file, { force: true });
});

test("settings from another version stay untouched until the user chooses to continue", async () => {
  const file = join(dataDir(), "settings.json");
  mkdirSync(dataDir(), { recursive: true });
  writeFileSync(file, JSON.stringify({ newer_feature: { on: true }, app: { theme: "dark" } }));
  const program = await start();
  const main = await program.page("index.html");
  await waitFor("the state", () => main.evaluate(() => window.shell.invoke("get_health")));
  assert.equal(await main.evaluate(() => window.shell.invoke("check_config_status")), true);
  const refused = await main.evaluate(() =>
    window.shell.invoke("patch_settings", { patch: { show_qp_audio: false } }).then(
      () => "",
      (error) => error,
    ),
  );
  assert.match(refused, /read-only/);
  await waitFor("the dialog", () =>
    main.evaluate(() => !!document.querySelector(".config-conflict__choices")),
  );
  await shoot("settings-from-another-version");
  assert.match(readFileSync(file, "utf8"), /newer_feature/);

  await click(main, "dialog.config_incompatible.option_continue");
  await waitFor("the dialog to close", () =>
    main.evaluate(() => !document.querySelector(".config-conflict__choices")),
  );
  assert.equal(await main.evaluate(() => window.shell.invoke("check_config_status")), false);
  const saved = JSON.parse(readFileSync(file, "utf8"));
  assert.equal(saved.newer_feature, undefined);
  assert.equal(saved.app.theme, "dark");
  await end(program);
  rmSync(file, { force: true });
});

test("a start at login keeps every window hidden; the warning of what start-up repaired waits for the window", async () => {
  const actions = join(dataDir(), "actions.json");
  const settings = join(dataDir(), "settings.json");
  mkdirSync(dataDir(), { recursive: true });
  writeFileSync(actions, "{ not json");
  // A main hotkey typed by hand without its brackets, which the program cannot read.
  writeFileSync(settings, JSON.stringify({ actions: { main_trigger: { hotkey: "ctrl+shift+v" } } }));
  const program = await start(["--minimized"]);
  const main = await program.page("index.html");
  await waitFor("get_health", () => main.evaluate(() => window.shell.invoke("get_health")));
  await sleep(500);
  assert.equal(await visible(main), false);
  assert.equal(program.hasPage("splash.html"), false);
  assert.equal(readFileSync(`${actions}.bak`, "utf8"), "{ not json");

  const second = await runToEnd();
  assert.equal(second.code, 0, second.output);
  await waitFor("the main window", () => visible(main));
  const warning = await waitFor("the warning on the main window", () =>
    main.evaluate(() => document.querySelector(".action-toast-warning")?.textContent ?? false),
  );
  assert.match(warning, /\.bak/);
  assert.match(warning, /"ctrl\+shift\+v"/);
  await shoot("start-up-warning-after-start-at-login");
  await end(program);
  rmSync(`${actions}.bak`, { force: true });
  rmSync(settings, { force: true });
});

test("a second start brings the first forward, writes nothing and ends", async () => {
  const program = await start();
  const main = await program.page("index.html");
  await waitFor("the main window", () => visible(main));
  await main.evaluate(() => window.shell.window.hide());
  await waitFor("the main window to hide", async () => !(await visible(main)));
  const logBefore = readLog();

  const second = await runToEnd();
  assert.equal(second.code, 0, second.output);
  await waitFor("the main window to come back", () => visible(main));
  assert.ok(readLog().startsWith(logBefore), "the second start changed the first one's log");
  await end(program);
});

test("after a crash the next start is again the only one", async () => {
  const crashed = await start();
  await crashed.page("index.html");
  const children = crashed.children();
  crashed.browser.disconnect();
  crashed.child.kill("SIGKILL");
  await crashed.exited;
  running.delete(crashed);
  await waitFor("the crashed start's children to end", () => children.every((pid) => !isAlive(pid)));

  const program = await start();
  const main = await program.page("index.html");
  await waitFor("the state", () => main.evaluate(() => window.shell.invoke("get_health")));
  const second = await runToEnd();
  assert.equal(second.code, 0, second.output);
  await end(program);
});

test("the tray's Quit ends the program with code 0 and leaves no child", async () => {
  const program = await start();
  const main = await program.page("index.html");
  await waitFor("the main window", () => visible(main));
  const children = await waitFor(
    "the web engine's processes",
    () => program.children().length > 0 && program.children(),
  );
  const icon = await waitFor("the tray icon", trayIconCentre);
  program.browser.disconnect();

  xdotool("mousemove", "--sync", Math.round(icon.x), Math.round(icon.y), "click", "3");
  await sleep(700);
  if (shots) screenshot(`${shots}/tray-menu.png`);
  xdotool("key", "Up", "Return");

  const { code, signal } = await program.exited;
  running.delete(program);
  assert.equal(code, 0, `ended by ${signal}: ${program.output.slice(-3000)}`);
  await waitFor("the children to end", () => children.every((pid) => !isAlive(pid)), 5_000);
});

test("the tray's Restart starts the program anew", async () => {
  const program = await start();
  await program.page("index.html");
  const icon = await waitFor("the tray icon", trayIconCentre);
  program.browser.disconnect();
  xdotool("mousemove", "--sync", Math.round(icon.x), Math.round(icon.y), "click", "3");
  await sleep(700);
  xdotool("key", "Up", "Up", "Return");
  const { code } = await program.exited;
  running.delete(program);
  assert.equal(code, 0);
  const [successor] = await waitFor("the new start", () => {
    const others = ourPrograms().filter((pid) => pid !== program.child.pid);
    return others.length > 0 && others;
  });
  process.kill(successor, "SIGTERM");
  await waitFor("the new start to end", () => !isAlive(successor));
});

test("a restart reads and writes nothing until the start that it replaces has ended", async () => {
  const log = join(dataDir(), "app.log");
  rmSync(log, { force: true });
  const replacedStarted = Date.now();
  const replaced = spawn("sleep", ["3"], { stdio: "ignore" });
  const starting = start([], { env: { BRINDLEWHARF_REPLACES: String(replaced.pid) } });
  await sleep(2000);
  const writtenEarly = existsSync(log);
  const program = await starting;
  const main = await program.mainPage();
  assert.equal(writtenEarly, false, "the log was written while the replaced start still ran");
  // The log's times are whole seconds.
  const firstLine = Date.parse(`${readFileSync(log, "utf8").split("Z")[0]}Z`);
  assert.ok(
    firstLine >= Math.floor((replacedStarted + 3000) / 1000) * 1000,
    `the first line of the log came ${firstLine - replacedStarted} ms after the replaced start began`,
  );
  assert.equal((await main.evaluate(() => window.shell.invoke("get_health"))).status, "ok");
  await end(program);
});

test("an end request ends the program by its ordinary exit", async () => {
  const program = await start();
  await program.page("index.html");
  program.browser.disconnect();
  program.child.kill("SIGTERM");
  const { code } = await program.exited;
  running.delete(program);
  assert.equal(code, 0);
});

test("without a display the program says so in one line", async () => {
  const { DISPLAY: _display, ...environment } = process.env;
  const { code, output } = await runToEnd([], environment);
  assert.notEqual(code, 0);
  assert.equal(output.trim().split("\n").length, 1, output);
  assert.match(output, /display/i);
});
