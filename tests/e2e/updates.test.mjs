// The update prompt on the real program, against the maker's site played by an HTTPS server on this machine.
// The program under test is a build of its own that trusts a signing key made here; it runs in a mount
// namespace in which the site's name leads to the server and the server's authority is the only one trusted.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { click, continueInEnglish, shoot, text } from "./main_window.mjs";
import { dataDir, Program, programPath, waitFor } from "./program.mjs";

const root = new URL("../../", import.meta.url).pathname;
const buildDir = join(root, "build/updates");
const keyedProgram = join(buildDir, "brindlewharf");
const site = "brindlewharf.example";
// An address of this machine's own that nothing else listens on.
const siteAddress = "127.35.0.1";

const work = mkdtempSync(join(tmpdir(), "updates-"));
const startedMark = join(work, "installer-started");
const installer = `#!/bin/sh\necho "$@" > '${startedMark}'\n`;
const run = (command, args, options = {}) => execFileSync(command, args, { encoding: "utf8", ...options });

/** The program built with the public half of a signing key kept in its build folder. */
function keyedBuild() {
  const key = join(buildDir, "release-signing.pem");
  run("mkdir", ["-p", buildDir]);
  if (!existsSync(key)) run("openssl", ["genpkey", "-algorithm", "ed25519", "-out", key]);
  const der = execFileSync("openssl", ["pkey", "-in", key, "-pubout", "-outform", "DER"]);
  const publicKey = der.subarray(der.length - 32).toString("base64");
  const env = { ...process.env, CCACHE_DIR: process.env.CCACHE_DIR ?? "/root/.ccache" };
  run(
    "cmake",
    [
      "--preset",
      "release",
      "-B",
      buildDir,
      "--log-level=WARNING",
      "-DBRINDLEWHARF_TESTS=OFF",
      `-DBRINDLEWHARF_UPDATE_PUBLIC_KEY=${publicKey}`,
    ],
    { cwd: root, env, stdio: "inherit" },
  );
  run(
    "cmake",
    ["--build", buildDir, "--parallel", process.env.BRINDLEWHARF_JOBS ?? "3", "--target", "brindlewharf"],
    { cwd: root, env, stdio: "inherit" },
  );
  return key;
}

function sign(keyFile, bytes) {
  const file = join(work, "installer");
  writeFileSync(file, bytes);
  return execFileSync("openssl", ["pkeyutl", "-sign", "-rawin", "-inkey", keyFile, "-in", file]).toString(
    "base64",
  );
}

/** An authority and the site's certificate under it. */
function certificates() {
  const file = (name) => join(work, name);
  const quiet = { stdio: "ignore" };
  run(
    "openssl",
    [
      "req",
      "-x509",
      "-newkey",
      "rsa:2048",
      "-nodes",
      "-days",
      "2",
      "-subj",
      "/CN=Test authority",
      "-keyout",
      file("ca.key"),
      "-out",
      file("ca.pem"),
    ],
    quiet,
  );
  run(
    "openssl",
    [
      "req",
      "-newkey",
      "rsa:2048",
      "-nodes",
      "-subj",
      `/CN=${site}`,
      "-keyout",
      file("site.key"),
      "-out",
      file("site.csr"),
    ],
    quiet,
  );
  writeFileSync(file("site.ext"), `subjectAltName=DNS:${site}\n`);
  run(
    "openssl",
    [
      "x509",
      "-req",
      "-in",
      file("site.csr"),
      "-CA",
      file("ca.pem"),
      "-CAkey",
      file("ca.key"),
      "-CAcreateserial",
      "-days",
      "2",
      "-extfile",
      file("site.ext"),
      "-out",
      file("site.pem"),
    ],
    quiet,
  );
  writeFileSync(file("hosts"), `127.0.0.1 localhost\n${siteAddress} ${site}\n`);
  return { key: readFileSync(file("site.key")), cert: readFileSync(file("site.pem")) };
}

// In the program's own view of the files: the site's name and the trusted authorities.
const launcher = () => [
  "unshare",
  "--mount",
  "sh",
  "-c",
  `mount --bind '${join(work, "hosts")}' /etc/hosts && ` +
    `mount --bind '${join(work, "ca.pem")}' /etc/ssl/certs/ca-certificates.crt && exec "$@"`,
  "namespace",
];

let server;
let served = Buffer.from(installer);
const requests = [];
const downloadUrl = `https://${site}/downloads/setup`;

before(async () => {
  const key = keyedBuild();
  server = createServer(certificates(), (request, response) => {
    requests.push(request.url);
    if (request.url === "/updates/update-policy.json") return response.end('{"allow_unsigned": false}');
    if (request.url === "/updates/latest.json")
      return response.end(
        JSON.stringify({
          version: "1.0.3",
          notes: "Quicker starts.\nFewer surprises.",
          pub_date: "2027-01-10",
          platforms: { "linux-x86_64": { url: downloadUrl, signature: sign(key, installer) } },
        }),
      );
    if (request.url === "/downloads/setup") return response.end(served);
    response.statusCode = 404;
    response.end();
  });
  await new Promise((resolve) => server.listen(443, siteAddress, resolve));
});

let program;
let page;
after(async () => {
  await program?.stop();
  server?.close();
});

async function start(executable = keyedProgram) {
  program = await Program.start([], { executable, launcher: launcher() });
  page = await program.page("index.html");
  await waitFor("the home view", () => page.$(".prompt-zone").then((element) => element !== null), 30_000);
  // A first start offers the setup wizard as well; the offer of an update does not wait for it.
  const wizard = await waitFor(
    "the setup wizard",
    () => page.$(".setup-wizard").then((found) => found ?? false),
    5000,
  ).catch(() => null);
  if (wizard) {
    await continueInEnglish(page);
    await click(page, "wizard.no_thanks");
  }
}

const prompt = () =>
  page.evaluate((title) => {
    const dialog = [...document.querySelectorAll("[role=dialog]")].find((element) =>
      element.textContent.includes(title),
    );
    return dialog ? dialog.textContent : false;
  }, text("updater.update_available"));
const manifestReads = () => requests.filter((url) => url === "/updates/latest.json").length;

function ageLastCheck(days) {
  const file = join(dataDir(), "settings.json");
  const settings = JSON.parse(readFileSync(file, "utf8"));
  settings.app.last_update_check = new Date(Date.now() - days * 86_400_000)
    .toISOString()
    .replace(/\.\d+Z$/, "Z");
  writeFileSync(file, JSON.stringify(settings, null, 2));
}

test("a newer release is offered once in 14 days", async () => {
  await start();
  const shown = await waitFor("the update prompt", prompt, 15_000);
  assert.ok(shown.includes(text("updater.version_available").replace("{version}", "1.0.3")), shown);
  assert.ok(shown.includes("Fewer surprises."));
  assert.equal(manifestReads(), 1);
  await shoot("update-prompt");
  await click(page, "updater.not_now");
  await waitFor("the prompt to close", async () => (await prompt()) === false);

  await program.stop();
  await start();
  await sleep(5000);
  assert.equal(await prompt(), false, "no second offer within 14 days");
  assert.equal(manifestReads(), 1);

  await program.stop();
  ageLastCheck(14.1);
  await start();
  await waitFor("the update prompt after 14 days", prompt, 15_000);
  assert.equal(manifestReads(), 2);
});

test("an installer with a changed byte is refused; the signed one starts and the program ends", async () => {
  assert.ok(await prompt(), "the prompt of the test before");
  served = Buffer.from(installer);
  served[served.length - 2] ^= 1;
  await click(page, "updater.install_now");
  const refused = await waitFor("the refusal", () =>
    page.$eval(".update-prompt__error", (element) => element.textContent).catch(() => false),
  );
  assert.equal(refused, text("error.update_signature_invalid"));
  await shoot("update-refused");
  assert.equal(existsSync(startedMark), false);
  assert.equal(program.child.exitCode, null, "the program runs on");

  served = Buffer.from(installer);
  await click(page, "updater.install_now");
  const { code } = await program.exited;
  assert.equal(code, 0);
  assert.equal(readFileSync(startedMark, "utf8").trim(), "/S");
  program = undefined;
});

test("a build without the key tells of the release and its notes, and offers no install", async () => {
  ageLastCheck(14.1);
  const downloads = () => requests.filter((url) => url === "/downloads/setup").length;
  const downloaded = downloads();
  await start(programPath);
  const shown = await waitFor("the update prompt", prompt, 15_000);
  assert.ok(shown.includes(text("updater.version_available").replace("{version}", "1.0.3")), shown);
  assert.ok(shown.includes("Fewer surprises."), shown);
  assert.ok(shown.includes(text("updater.no_self_install")), shown);
  const buttons = await page.$$eval("[role=dialog] button", (found) =>
    found.map((b) => b.textContent.trim()),
  );
  assert.ok(!buttons.includes(text("updater.install_now")), buttons.join(", "));
  assert.ok(!buttons.includes(text("updater.always_auto")), buttons.join(", "));
  await shoot("update-prompt-without-key");
  await click(page, "updater.not_now");
  await waitFor("the prompt to close", async () => (await prompt()) === false);
  assert.equal(downloads(), downloaded);
});
