// @vitest-environment node
/**
 * The built pages in a real browser engine, under the program's content security policy, with a stand-in for
 * the shell. What only a browser can tell: that nothing the pages load or inject is refused by the policy.
 */
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import puppeteer, { type Browser, type Page } from "puppeteer-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const nonce = "4711";
const policy = [
  "default-src 'self'",
  "script-src 'self'",
  `style-src 'self' 'unsafe-inline' 'nonce-${nonce}'`,
  "img-src 'self' data: blob:",
  "connect-src 'self'",
  "font-src 'self'",
  "media-src 'self' data: blob:",
  "object-src 'none'",
  "base-uri 'self'",
  "form-action 'self'",
].join("; ");
const types: Record<string, string> = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };

let folder: string;
let server: Server;
let browser: Browser;
let origin: string;

/** Serves the build as the shell does: a path without a file gets the main document; HTML gets the policy. */
function serve(root: string): Promise<Server> {
  const files = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url ?? "/", "http://page").pathname)).replace(
      /^\/+|\/$/g,
      "",
    );
    const file = [path, `${path}.html`, `${path}/index.html`, "index.html"]
      .map((name) => join(root, name))
      .find((name) => existsSync(name) && statSync(name).isFile());
    if (!file) {
      response.writeHead(404).end();
      return;
    }
    const type = types[extname(file)] ?? "application/octet-stream";
    let body = readFileSync(file);
    if (type === "text/html") {
      response.setHeader("Content-Security-Policy", policy);
      body = Buffer.from(body.toString("utf8").replaceAll("__STYLE_NONCE__", nonce));
    }
    response.writeHead(200, { "Content-Type": type }).end(body);
  });
  return new Promise((resolve) => files.listen(0, "127.0.0.1", () => resolve(files)));
}

beforeAll(async () => {
  folder = mkdtempSync(join(tmpdir(), "pages-"));
  await build({
    configFile: join(import.meta.dirname, "../vite.config.ts"),
    logLevel: "error",
    build: { outDir: folder, emptyOutDir: true },
  });
  server = await serve(folder);
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu"],
  });
}, 60_000);

afterAll(async () => {
  await browser?.close();
  server?.close();
  rmSync(folder, { recursive: true, force: true });
});

/** A stand-in shell whose commands answer from a small table; unknown ones are refused. */
function installShell(settings: unknown) {
  const answers: Record<string, unknown> = {
    get_health: { status: "ok" },
    get_actions: [],
    get_ui_text: { "app.name": "Brindlewharf", "label.close": "Close", "label.minimize": "Minimize" },
    get_settings: settings,
    get_connections: [],
    get_providers: [],
    get_prompt_library: [],
    get_quick_prompts: [],
    get_history: [],
    get_clipboard_preview: { content_type: "empty", preview: "", char_count: 0 },
    check_config_status: false,
  };
  const done = async () => {};
  Object.assign(window, {
    shell: {
      label: "main",
      invoke: async (command: string) => {
        if (command in answers) return answers[command];
        if (command === "close_splash" || command.startsWith("set_") || command.startsWith("clamp_"))
          return null;
        throw `Unknown command: ${command}`;
      },
      listen: async () => () => {},
      emit: done,
      emitTo: done,
      // Every window operation succeeds; following file drops answers how to stop.
      window: new Proxy({}, { get: (_, name) => (name === "onFileDrop" ? async () => done : done) }),
    },
  });
}

/** Opens a page and collects what the policy refused and what the scripts threw. */
async function open(
  path: string,
  options: { scripts?: boolean } = {},
): Promise<{ page: Page; faults: string[] }> {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 200 });
  await page.setJavaScriptEnabled(options.scripts ?? true);
  const faults: string[] = [];
  page.on("pageerror", (error) => faults.push(`error: ${error instanceof Error ? error.message : error}`));
  page.on("console", (message) => {
    if (/Content Security Policy/i.test(message.text())) faults.push(`refused: ${message.text()}`);
  });
  await page.evaluateOnNewDocument(installShell, { app: { ui_scale: 1, window_mode: "always_taskbar" } });
  await page.goto(`${origin}${path}`, { waitUntil: "load" });
  return { page, faults };
}

describe("the built pages", () => {
  it("show the start screen before any script runs", async () => {
    const { page, faults } = await open("/", { scripts: false });
    expect(await page.$eval(".start-screen", (e) => e.textContent)).toContain(
      "Getting everything ready for you…",
    );
    expect(faults).toEqual([]);
    await page.close();
  });

  it("draw the main window under the policy", async () => {
    const { page, faults } = await open("/");
    await page.waitForSelector(".title-bar");
    expect(await page.$eval(".title-bar", (e) => e.textContent)).toContain("Brindlewharf");
    expect(
      await page.$$eval("button[aria-label]", (all) => all.map((b) => b.getAttribute("aria-label"))),
    ).toEqual(expect.arrayContaining(["Minimize", "Close"]));
    expect(faults).toEqual([]);
    await page.close();
  });

  it("give the splash no script, and leave its window clear outside the rounded panel", async () => {
    const { page, faults } = await open("/splash");
    expect(await page.$$("script")).toHaveLength(0);
    const corner = await page.evaluate(() => {
      const panel = document.querySelector(".start-screen") as HTMLElement;
      return {
        radius: getComputedStyle(panel).borderTopLeftRadius,
        page: getComputedStyle(document.body).backgroundColor,
      };
    });
    expect(corner).toEqual({ radius: "16px", page: "rgba(0, 0, 0, 0)" });
    expect(faults).toEqual([]);
    await page.close();
  });
});
