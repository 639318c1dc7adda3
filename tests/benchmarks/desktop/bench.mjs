// The table of scripts/bench: the real program on the virtual desktop that scripts/desktop made, beside a
// bare web shell with seven empty windows, measured in the same run; then the hotkey soak, whose runs give
// the paste timings and the memory growth. BRINDLEWHARF_BENCH_RUNS shortens the soak.
import { mkdirSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { startDesk } from "../../e2e/hotkey_desk.mjs";
import { Program, readLog, waitFor } from "../../e2e/program.mjs";
import { soak, watchKeys } from "../../e2e/soak.mjs";

const bareShellPath = new URL("../../../build/release/bare_shell", import.meta.url).pathname;
const soakRuns = Number(process.env.BRINDLEWHARF_BENCH_RUNS ?? 500);
/** Runs that fill the history first, as many as it keeps by default. */
const historyRuns = 25;
const timedStarts = 5;
const settleMs = 5000;
const cpuSeconds = 20;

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

/** Proportional set size of the process and its descendants, in MB. */
function pssMb(root) {
  let kb = 0;
  for (const pid of processTree(root)) {
    try {
      kb += Number(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8").match(/^Pss:\s+(\d+)/m)[1]);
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

/** A first start that makes the folders, then timed starts that find them up to date. */
async function startTimes(args, options) {
  const first = await timedStart(args, options);
  await first.program.stop();
  const times = [];
  for (let round = 0; round < timedStarts; round += 1) {
    const { program, ms } = await timedStart(args, options);
    times.push(ms);
    await sleep(1500);
    await program.stop();
  }
  return median(times);
}

async function measureBareShell() {
  const profile = join(process.env.HOME, "bare-shell");
  mkdirSync(profile, { recursive: true });
  const startMs = await startTimes([profile], { executable: bareShellPath });
  const { program } = await timedStart([profile], { executable: bareShellPath });
  await sleep(settleMs);
  const memory = pssMb(program.child.pid);
  await program.stop();
  return { startMs, memory };
}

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

const rows = [];
function row(measure, ours, bare, limit, pass) {
  rows.push({ measure, ours, bare, limit, result: pass === undefined ? "" : pass ? "pass" : "FAIL" });
}

const bare = await measureBareShell();
const ourStartMs = await startTimes([]);
const desk = await startDesk();
let keys;
try {
  const pid = desk.program.child.pid;
  await waitFor("the overlays pre-warmed", () => readLog().includes("Overlay windows pre-warmed"), 30_000);
  await sleep(settleMs);
  const memory = pssMb(pid);
  await desk.main.evaluate(() => window.shell.window.hide());
  await sleep(2000);
  const cpu = await cpuPercent(pid);
  await desk.main.evaluate(() => window.shell.window.show());
  await sleep(1000);
  const overlay = median(await overlayShowTimes(desk, 20));
  const settings = await roundTrips(desk.main, "get_settings", 200);

  row(
    "start to first get_health (ms)",
    ourStartMs.toFixed(0),
    bare.startMs.toFixed(0),
    "1.5 × bare",
    ourStartMs <= 1.5 * bare.startMs,
  );
  row(
    "memory, idle, overlays pre-warmed (MB PSS)",
    memory.toFixed(0),
    bare.memory.toFixed(0),
    "1.4 × bare",
    memory <= 1.4 * bare.memory,
  );
  row(`idle CPU, main window hidden (% of a core, ${cpuSeconds} s)`, cpu.toFixed(2), "", "0.5", cpu <= 0.5);

  keys = await watchKeys();
  const editor = await desk.editorWith("soak.txt", "");
  let filled;
  const runs = await soak(desk, editor, keys, {
    runs: historyRuns + soakRuns,
    busyRuns: Math.round(soakRuns / 5),
    afterRun: async (index) => {
      if (index === historyRuns - 1) filled = pssMb(pid);
    },
  });
  await sleep(settleMs);
  const growth = pssMb(pid) - filled;
  const idle = runs.filter((run) => !run.busy && run.delay !== undefined).map((run) => run.delay);
  const busy = runs.filter((run) => run.busy && run.delay !== undefined).map((run) => run.delay);
  row(
    "hotkey to Ctrl+V beyond the fixed waits, median (ms)",
    median(idle).toFixed(0),
    "",
    "60",
    median(idle) <= 60,
  );
  row(
    "hotkey to Ctrl+V beyond the fixed waits, p99 (ms)",
    quantile(idle, 0.99).toFixed(0),
    "",
    "150",
    quantile(idle, 0.99) <= 150,
  );
  row(
    "  the same with every core busy, median / p99 (ms)",
    `${median(busy)?.toFixed(0)} / ${quantile(busy, 0.99)?.toFixed(0)}`,
    "",
    "",
    undefined,
  );
  row("warm overlay, show call to first frame, median (ms)", overlay.toFixed(0), "", "50", overlay <= 50);
  row("get_settings round trip, median (ms)", median(settings).toFixed(2), "", "2", median(settings) <= 2);
  row(
    `memory growth over ${soakRuns} runs, history full (MB PSS)`,
    growth.toFixed(1),
    "",
    "10",
    growth <= 10,
  );
  row(
    `soak: ${runs.length} hotkey runs, ${busy.length} with every core busy`,
    "all right",
    "",
    "no fault",
    true,
  );
} catch (error) {
  row("soak", String(error.message ?? error), "", "no fault", false);
} finally {
  keys?.stop();
  await desk.stop();
}

const columns = ["measure", "ours", "bare", "limit", "result"];
const header = { measure: "measure", ours: "ours", bare: "bare shell", limit: "at most", result: "" };
const widths = columns.map((column) => Math.max(...[header, ...rows].map((r) => String(r[column]).length)));
const line = (r) => `| ${columns.map((column, at) => String(r[column]).padEnd(widths[at])).join(" | ")} |`;
console.log(`\n${line(header)}\n|${widths.map((width) => "-".repeat(width + 2)).join("|")}|`);
for (const r of rows) console.log(line(r));
process.exitCode = rows.some((r) => r.result === "FAIL") ? 1 : 0;
