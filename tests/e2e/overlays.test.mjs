import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { after, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { ourWindowsOnScreen, Program, screenshot, waitFor, xdotool } from "./program.mjs";

const shots = process.env.BRINDLEWHARF_SHOTS;
const cleanups = [];
after(async () => {
  for (const cleanup of cleanups.reverse()) await cleanup();
});

const activeWindowName = () => {
  try {
    return execFileSync("xdotool", ["getactivewindow", "getwindowname"], {
      encoding: "utf8",
      stdio: "pipe",
    }).trim();
  } catch {
    return "";
  }
};

async function overlayPage(program, hash) {
  return waitFor(`the page ${hash}`, async () => {
    for (const target of program.browser.targets())
      if (target.type() === "page" && new URL(target.url()).hash === hash) return target.page();
    return undefined;
  });
}

test("overlays show in place over an editor, which keeps the keyboard", async () => {
  const editor = spawn("mousepad", ["--disable-server"], { stdio: "ignore" });
  cleanups.push(() => editor.kill());
  await waitFor("the editor", () => activeWindowName().includes("Mousepad"));

  const program = await Program.start();
  cleanups.push(() => program.stop());
  const main = await program.mainPage();
  await overlayPage(program, "#result-overlay");
  await overlayPage(program, "#paste-trigger-overlay");
  // The splash hands over to the main window; put the editor in front again, as the user would be.
  await sleep(1500);
  const editorWindow = execFileSync("xdotool", ["search", "--classname", "mousepad"], { encoding: "utf8" })
    .split("\n")
    .filter(Boolean)
    .at(-1);
  xdotool("windowactivate", "--sync", editorWindow);
  xdotool("mousemove", 300, 300);
  await waitFor("the editor in front", () => activeWindowName().includes("Mousepad"));
  const before = activeWindowName();
  // The main window may be on screen too; the overlays are what is new.
  const baseline = ourWindowsOnScreen();
  const sameWindow = (a, b) => a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
  const overlaysShown = () => ourWindowsOnScreen().filter((w) => !baseline.some((b) => sameWindow(w, b)));

  const show = (text) =>
    main.evaluate(async (value) => {
      const start = performance.now();
      await window.shell.invoke("show_result_overlay", { text: value, position: "cursor", durationSecs: 0 });
      return performance.now() - start;
    }, text);
  const first = await show("Warming up");
  const times = [];
  for (let round = 0; round < 15; ++round) times.push(await show(`Result number ${round}`));
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`result overlay, first show after the pre-warm: ${first.toFixed(1)} ms`);
  console.log(
    `warm result overlay, show call to visible: median ${median.toFixed(1)} ms, worst ${times.at(-1).toFixed(1)} ms`,
  );
  // Well under the first wait for a page that does not answer.
  assert.ok(median < 800, `median ${median} ms`);

  // Where exactly it goes (beside the cursor, or beside the window in front) the placement tests show.
  await waitFor("the result overlay on screen", () => overlaysShown().length > 0);
  assert.equal(activeWindowName(), before);

  // From the show call until the page has drawn a frame on screen.
  const resultPage = await overlayPage(program, "#result-overlay");
  const painted = [];
  for (let round = 0; round < 10; ++round) {
    await main.evaluate(() => window.shell.invoke("hide_result_overlay"));
    await resultPage.evaluate(() => {
      window.paintedAt = new Promise((resolve) => {
        const onVisible = () => {
          if (document.visibilityState !== "visible") return;
          document.removeEventListener("visibilitychange", onVisible);
          requestAnimationFrame(() => requestAnimationFrame(() => resolve(Date.now())));
        };
        document.addEventListener("visibilitychange", onVisible);
      });
    });
    const start = await main.evaluate(async (round) => {
      const at = Date.now();
      await window.shell.invoke("show_result_overlay", {
        text: `Drawn ${round}`,
        position: "cursor",
        durationSecs: 0,
      });
      return at;
    }, round);
    painted.push((await resultPage.evaluate(() => window.paintedAt)) - start);
  }
  painted.sort((a, b) => a - b);
  console.log(
    `result overlay, show call to first frame on screen: median ${painted[5]} ms, worst ${painted.at(-1)} ms`,
  );

  // A click on the pop-up leaves the keyboard with the editor too.
  const [popup] = overlaysShown();
  xdotool(
    "mousemove",
    popup.x + Math.floor(popup.width / 2),
    popup.y + Math.floor(popup.height / 2),
    "click",
    1,
  );
  await sleep(300);
  assert.equal(activeWindowName(), before);
  xdotool("mousemove", 300, 300);

  const recording = await main.evaluate(async () => {
    const times = [];
    for (let round = 0; round < 10; ++round) {
      if (round > 0) await window.shell.invoke("hide_recording_overlay");
      const start = performance.now();
      await window.shell.invoke("show_recording_overlay", { cursorX: 900, cursorY: 600 });
      times.push(performance.now() - start);
    }
    return times;
  });
  console.log(
    `recording overlay, show call to visible: first ${recording[0].toFixed(1)} ms, then ${recording
      .slice(1)
      .map((t) => t.toFixed(1))
      .join(", ")} ms`,
  );
  assert.equal(activeWindowName(), before);
  await sleep(300);
  if (shots) screenshot(`${shots}/overlays-over-editor.png`);

  // What the user types still reaches the editor, which marks its text changed.
  xdotool("type", "--delay", "20", "typed while the overlays show");
  await waitFor("the editor's changed title", () => activeWindowName().startsWith("*"));

  await main.evaluate(() => window.shell.invoke("hide_result_overlay"));
  await main.evaluate(() => window.shell.invoke("hide_recording_overlay"));
  await waitFor("the overlays parked", () => overlaysShown().length === 0);
});
