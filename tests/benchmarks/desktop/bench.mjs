// The table of scripts/bench: the real program on the virtual desktop that scripts/desktop made, beside a
// bare web shell with seven empty windows, measured in the same run; then the hotkey soak, whose runs give
// the paste timings and the memory growth. BRINDLEWHARF_BENCH_RUNS shortens the soak.
import { closeSync, mkdirSync, openSync, readdirSync, readFileSync, readSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { startDesk } from "../../e2e/hotkey_desk.mjs";
import { dataDir, Program, readLog, waitFor } from "../../e2e/program.mjs";
import { fixedWaitsMs, soak, watchKeys } from "../../e2e/soak.mjs";

const bareShellPath = new URL("../../../build/release/bare_shell", import.meta.url).pathname;
const soakRuns = Number(process.env.BRINDLEWHARF_BENCH_RUNS ?? 500);
/** Runs that fill the history first, as many as it keeps by default. */
const historyRuns = 25;
const timedStarts = 5;
const settleMs = 5000;
const cpuSeconds = 20;
/** After a start the engine collects garbage for a while; idle begins after that. */
const startSettleMs = 30_000;

const median = (values) => quantile(values, 0.5);
function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
}

/** The process and all of its descendants. */
function processTree(root) {
  const parents = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  const tree = [root];
  for (let at = 0; at < tree.length; at += 1)
    for (const [pid, parent] of parents) if (parent === tree[at]) tree.push(pid);
  return tree;
}

/**
 * Proportional set size of the process and its descendants (with `alone`, of the process only), in MB; with
 * `anonymous`, only of the memory that no file backs. The libraries' pages are shared with every other
 * program that maps them, so their part changes as other programs on the machine come and go.
 */
function pssMb(root, { anonymous = false, alone = false } = {}) {
  const field = anonymous ? /^Pss_Anon:\s+(\d+)/m : /^Pss:\s+(\d+)/m;
  let kb = 0;
  for (const pid of alone ? [root] : processTree(root)) {
    try {
      kb += Number(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8").match(field)[1]);
    } catch {}
  }
  return kb / 1024;
}

/** CPU time of the process and its descendants, in clock ticks. */
function cpuTicks(root) {
  let ticks = 0;
  for (const pid of processTree(root)) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {}
  }
  return ticks;
}

async function cpuPercent(root) {
  const before = cpuTicks(root);
  await sleep(cpuSeconds * 1000);
  // Linux counts 100 ticks a second.
  return (cpuTicks(root) - before) / cpuSeconds;
}

/** Starts a shell and answers it with the time until one of its pages first answered `get_health`. */
async function timedStart(args, options) {
  const started = performance.now();
  const program = await Program.start(args, { ...options, everyMs: 5 });
  await waitFor(
    "a first answer",
    async () => {
      for (const target of program.browser.targets()) {
        if (target.type() !== "page") continue;
        const page = await target.page();
        if (await page.evaluate(() => window.shell?.invoke("get_health")).catch(() => undefined)) return true;
      }
      return undefined;
    },
    30_000,
    5,
  );
  return { program, ms: performance.now() - started };
}

/**
 * A first start that makes the folders, then timed starts that find them up to date. The last start stays
 * up until it is idle: `idle(program)` waits for that, and answers what was measured then.
 */
async function measureShell(args, options, idle) {
  const first = await timedStart(args, options);
  await first.program.stop();
  const times = [];
  for (let round = 0; round < timedStarts; round += 1) {
    const { program, ms } = await timedStart(args, options);
    times.push(ms);
    if (round < timedStarts - 1) {
      await sleep(1500);
      await program.stop();
      continue;
    }
    try {
      return { startMs: median(times), ...(await idle(program)) };
    } finally {
      await program.stop();
    }
  }
}

const bareShellIdle = async (program) => {
  await sleep(settleMs);
  return { memory: pssMb(program.child.pid) };
};

/** Memory once the overlays are made, then the processor with the main window hidden. */
const ourIdle = async (program) => {
  await waitFor("the overlays pre-warmed", () => readLog().includes("Overlay windows pre-warmed"), 30_000);
  await sleep(settleMs);
  const memory = pssMb(program.child.pid);
  const main = await program.mainPage();
  await main.evaluate(() => window.shell.window.hide());
  await sleep(startSettleMs);
  const cpu = await cpuPercent(program.child.pid);
  // The debug lines of the log, from the next start on, say how long a hotkey run waited for the keys. The
  // soak makes more AI calls than the default daily limit of 500 lets through, so the limit is raised.
  await main.evaluate(() =>
    window.shell.invoke("patch_settings", {
      patch: { logging: { debug: true }, safety: { daily_api_call_limit: 100_000 } },
    }),
  );
  return { memory, cpu };
};

/** From the main window's page: `count` calls of `command`, each timed alone, in milliseconds. */
const roundTrips = (main, command, count) =>
  main.evaluate(
    async (name, times) => {
      const took = [];
      for (let call = 0; call < times; call += 1) {
        const started = performance.now();
        await window.shell.invoke(name);
        took.push(performance.now() - started);
      }
      return took;
    },
    command,
    count,
  );

/** The result overlay, shown `count` times: from the show call to its first frame on the screen. */
async function overlayShowTimes(desk, count) {
  const overlay = await waitFor("the result overlay's page", async () => {
    for (const target of desk.program.browser.targets())
      if (target.type() === "page" && new URL(target.url()).hash === "#result-overlay") return target.page();
    return undefined;
  });
  const times = [];
  for (let show = 0; show < count; show += 1) {
    const painted = overlay.evaluate(
      () =>
        new Promise((resolve) => {
          const seen = () => {
            if (document.visibilityState !== "visible") return;
            document.removeEventListener("visibilitychange", seen);
            requestAnimationFrame(() => resolve(Date.now()));
          };
          document.addEventListener("visibilitychange", seen);
        }),
    );
    const called = await desk.main.evaluate(() => {
      const at = Date.now();
      window.shell.invoke("show_result_overlay", { text: "Ready", position: "cursor", durationSecs: 0 });
      return at;
    });
    times.push((await painted) - called);
    await desk.invoke("hide_result_overlay");
    await sleep(300);
  }
  return times;
}

/** What the log gained since the last call. */
function logReader() {
  let offset = readLog().length;
  return () => {
    const file = openSync(join(dataDir(), "app.log"), "r");
    const chunk = Buffer.alloc(1 << 20);
    let text = "";
    for (;;) {
      const read = readSync(file, chunk, 0, chunk.length, offset);
      if (read === 0) break;
      text += chunk.toString("utf8", 0, read);
      offset += read;
    }
    closeSync(file);
    return text;
  };
}

/**
 * A run's time from the hotkey to our Ctrl+V beyond the fixed waits: the waits of `fixedWaitsMs`, and the
 * steps in which the run waited for the hotkey's keys to come up, as its log line says.
 */
function beyondFixedWaits(run, log) {
  if (!log.includes(" DEBUG ")) throw new Error("the log has no debug lines to read the waits from");
  const keysWait = Number(log.match(/Modifiers released after (\d+)ms/)?.[1] ?? 0);
  return run.pasted - run.pressed - keysWait - fixedWaitsMs;
}

/** Anonymous memory once every page has collected its garbage, so that two figures differ by what is kept. */
async function settledPssMb(program) {
  for (const target of program.browser.targets()) {
    if (target.type() !== "page") continue;
    const session = await target.createCDPSession();
    await session.send("HeapProfiler.collectGarbage");
    await session.detach();
  }
  await sleep(settleMs);
  return {
    all: pssMb(program.child.pid, { anonymous: true }),
    core: pssMb(program.child.pid, { anonymous: true, alone: true }),
  };
}

const rows = [];
/** One line of the table; `pass` is left out where there is no limit. */
function row(measure, ours, limit = "", pass = undefined, bare = "") {
  rows.push({ measure, ours, bare, limit, result: pass === undefined ? "" : pass ? "pass" : "FAIL" });
}

async function measureStartAndIdle() {
  const profile = join(process.env.HOME, "bare-shell");
  mkdirSync(profile, { recursive: true });
  const bare = await measureShell([profile], { executable: bareShellPath }, bareShellIdle);
  const ours = await measureShell([], {}, ourIdle);
  // Held against the bare shell's figures of the same run.
  for (const [measure, key, factor] of [
    ["start to first get_health (ms)", "startMs", 1.5],
    ["memory, idle, overlays pre-warmed (MB PSS)", "memory", 1.4],
  ])
    row(
      measure,
      ours[key].toFixed(0),
      `${factor} × bare`,
      ours[key] <= factor * bare[key],
      bare[key].toFixed(0),
    );
  const { cpu } = ours;
  row(`idle CPU, main window hidden (% of a core over ${cpuSeconds} s)`, cpu.toFixed(2), "0.5", cpu <= 0.5);
}

async function measureRuns(desk) {
  await waitFor("the overlays pre-warmed", () => readLog().includes("Overlay windows pre-warmed"), 30_000);
  const overlay = median(await overlayShowTimes(desk, 20));
  const settings = median(await roundTrips(desk.main, "get_settings", 200));
  row("warm overlay, show call to first frame, median (ms)", overlay.toFixed(0), "50", overlay <= 50);
  row("get_settings round trip, median (ms)", settings.toFixed(2), "2", settings <= 2);

  const keys = await watchKeys();
  try {
    const editor = await desk.editorWith("soak.txt", "");
    const logSince = logReader();
    const logs = [];
    let filled;
    const runs = await soak(desk, editor, keys, {
      runs: historyRuns + soakRuns,
      busyRuns: Math.round(soakRuns / 5),
      afterRun: async (index) => {
        logs.push(logSince());
        if (index === historyRuns - 1) filled = await settledPssMb(desk.program);
        else if (index >= historyRuns && (index + 1 - historyRuns) % 100 === 0) {
          const now = await settledPssMb(desk.program);
          console.error(
            `after ${index + 1 - historyRuns} runs: ${(now.all - filled.all).toFixed(1)} MB more, ` +
              `${(now.core - filled.core).toFixed(1)} MB of them the core's`,
          );
        }
      },
    });
    const settled = await settledPssMb(desk.program);
    const growth = settled.all - filled.all;
    const delays = (busy) =>
      runs.flatMap((run, index) =>
        run.busy === busy && !run.fault ? [beyondFixedWaits(run, logs[index])] : [],
      );
    const idle = delays(false);
    const busy = delays(true);
    const [middle, high] = [median(idle), quantile(idle, 0.99)];
    row("hotkey to Ctrl+V beyond the fixed waits, median (ms)", middle.toFixed(0), "60", middle <= 60);
    row("hotkey to Ctrl+V beyond the fixed waits, p99 (ms)", high.toFixed(0), "150", high <= 150);
    if (busy.length > 0)
      row(
        "  the same with every core busy, median / p99 (ms)",
        `${median(busy).toFixed(0)} / ${quantile(busy, 0.99).toFixed(0)}`,
      );
    row(
      `memory growth over ${soakRuns} runs, history full (MB anonymous PSS)`,
      growth.toFixed(1),
      "10",
      growth <= 10,
    );
    row("  of which the core's own process (MB)", (settled.core - filled.core).toFixed(1));
    const faults = runs.filter((run) => run.fault);
    const busyRuns = runs.filter((run) => run.busy).length;
    row(
      `soak: ${runs.length} hotkey runs, ${busyRuns} with every core busy`,
      faults.length === 0
        ? "all right"
        : `${faults.length} wrong (${faults.filter((run) => run.busy).length} busy): ${faults[0].fault}`,
      "no fault",
      faults.length === 0,
    );
  } finally {
    keys.stop();
  }
}

try {
  await measureStartAndIdle();
  const desk = await startDesk();
  try {
    await measureRuns(desk);
  } finally {
    await desk.stop();
  }
} catch (error) {
  row("the bench stopped", String(error.message ?? error), "", false);
}

const columns = ["measure", "ours", "bare", "limit", "result"];
const header = { measure: "measure", ours: "ours", bare: "bare shell", limit: "at most", result: "" };
const widths = columns.map((column) => Math.max(...[header, ...rows].map((r) => String(r[column]).length)));
const line = (r) => `| ${columns.map((column, at) => String(r[column]).padEnd(widths[at])).join(" | ")} |`;
console.log(`\n${line(header)}\n|${widths.map((width) => "-".repeat(width + 2)).join("|")}|`);
for (const r of rows) console.log(line(r));
process.exitCode = rows.some((r) => r.result === "FAIL") ? 1 : 0;
