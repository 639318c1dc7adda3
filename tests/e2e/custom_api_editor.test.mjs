// The custom API editor inside the connection form, driven by clicks and keys in the real program: a step
// added and debugged against a service on this machine, then the configuration exported and imported.

import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { click, setScale, shoot, text } from "./main_window.mjs";
import { dataDir, Program, waitFor } from "./program.mjs";

// A start-then-fetch service: POST /start names a job, GET /result/<job> answers it.
let server;
let endpoint;
const requests = [];
before(async () => {
  server = createServer((request, response) => {
    requests.push(`${request.method} ${request.url}`);
    response.setHeader("content-type", "application/json");
    if (request.method === "POST" && request.url === "/start") response.end(JSON.stringify({ id: "j1" }));
    else if (request.url === "/result/j1")
      response.end(JSON.stringify({ choices: [{ message: { content: "Hello from loopback" } }] }));
    else {
      response.statusCode = 404;
      response.end("{}");
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  endpoint = `http://127.0.0.1:${server.address().port}`;
});
after(() => server?.close());

// The tests that follow expect a first start: the data folder and the exported file go with the program.
let program;
after(async () => {
  await program?.stop();
  rmSync(dataDir(), { recursive: true, force: true });
  rmSync(join(process.env.HOME, "Downloads", "custom-api-config.yaml"), { force: true });
  rmSync(join(process.env.HOME, "Downloads", "broken-config.yaml"), { force: true });
});

/** Types into the last control that `selector` finds, as the user does: click, clear, type. */
async function typeInto(page, selector, value) {
  const fields = await waitFor(selector, async () => {
    const found = await page.$$(selector);
    return found.length ? found : undefined;
  });
  const field = fields.at(-1);
  await field.evaluate((element) => element.scrollIntoView({ block: "center" }));
  await field.click({ clickCount: 3 });
  await page.keyboard.press("Backspace");
  await field.type(value);
}

const editedConfig = (page) =>
  page.evaluate(async () => {
    const connections = await window.shell.invoke("get_connections");
    return connections.find((connection) => connection.provider_id === "custom_api")?.custom_api_config;
  });

/** The editor's overflow: controls whose content is cut at their own edge or at the window's. */
const clipped = (page) =>
  page.evaluate(() =>
    [
      ...document.querySelectorAll(
        ".capi-editor button, .capi-editor .form-field__label, .capi-section__title",
      ),
    ]
      .filter((element) => element.offsetParent)
      .filter(
        (element) =>
          element.scrollWidth > element.clientWidth + 1 ||
          element.getBoundingClientRect().right > innerWidth + 1,
      )
      .map((element) => element.textContent.trim())
      .concat(
        [...document.querySelectorAll(".capi-editor")]
          .filter((editor) => editor.scrollWidth > editor.clientWidth + 1)
          .flatMap((editor) => {
            const right = editor.getBoundingClientRect().right;
            return [...editor.querySelectorAll("*")]
              .filter((element) => element.getBoundingClientRect().right > right + 1)
              .map((element) => `${element.tagName}.${element.className} is wider than the editor`);
          }),
      ),
  );

test("a step added in the editor is debugged against a loopback service, exported and imported again", async () => {
  program = await Program.start();
  const page = await waitFor("the main page", async () => {
    for (const target of program.browser.targets()) {
      const url = target.type() === "page" ? new URL(target.url()) : null;
      if (url?.pathname === "/index.html" && !url.hash) return target.page();
    }
    return undefined;
  });
  const errors = [];
  page.on(
    "console",
    (m) => m.type() === "error" && !m.text().startsWith("Update check:") && errors.push(m.text()),
  );
  page.on("pageerror", (error) => errors.push(String(error)));
  await waitFor("the main window", () => page.evaluate(() => document.visibilityState === "visible"));

  // A custom API connection with a first step that starts a job; the wizard is not wanted here.
  await page.evaluate(async (endpoint) => {
    await window.shell.invoke("patch_settings", { patch: { setup_wizard_dismissed: true } });
    await window.shell.invoke("create_connection", {
      connection: {
        display_name: "Loopback API",
        provider_id: "custom_api",
        capabilities: ["llm"],
        model_id: "",
        default_for: [],
        auth_method: "none",
        custom_api_config: {
          version: 1,
          variables: [],
          result_from: "steps.2.answer",
          steps: [
            {
              name: "Start",
              method: "POST",
              url: `${endpoint}/start`,
              auth: null,
              headers: [{ key: "Content-Type", value: "application/json" }],
              body: '{"text":"{{prompt}}"}',
              body_content_type: "application/json",
              extract: [{ variable_name: "job", source: "body", path: "id" }],
              stream_path: null,
              on_error: "stop",
            },
          ],
        },
      },
    });
  }, endpoint);
  await page.reload();
  await waitFor("the main window again", () => page.evaluate(() => document.readyState === "complete"));
  await setScale(page, 1.0);
  await page.click(`[aria-label="${text("label.settings")}"]`);
  await click(page, "label.connections", ".settings-tab");
  await waitFor("the connection card", () => page.$(".connection-card").then((e) => e ?? undefined));
  await page.click(".connection-card__expand");
  await waitFor("the editor", () =>
    page.$('[data-tour-id="settings-custom-api-editor"]').then((e) => e ?? undefined),
  );

  // The second step: fetch the job's result and keep the answer.
  await click(page, "customApi.addStep");
  await waitFor("the new step", () => page.$$eval(".capi-step", (cards) => cards.length === 2));
  const method = (await page.$$(`.capi-step select[aria-label="${text("customApi.method")}"]`)).at(-1);
  await method.select("GET");
  await typeInto(
    page,
    `.capi-step input[aria-label="${text("customApi.url")}"]`,
    `${endpoint}/result/{{steps.1.job}}`,
  );
  await click(page, "customApi.addExtraction", '.capi-step[data-step="1"] button');
  await typeInto(page, `.capi-step input[placeholder="${text("customApi.extractVariable")}"]`, "answer");
  await typeInto(
    page,
    `.capi-step input[placeholder="${text("placeholder.custom_api_json_path")}"]`,
    "choices.0.message.content",
  );

  await click(page, "customApi.debug.addVar");
  await typeInto(page, `input[placeholder="${text("placeholder.custom_api_variable_name")}"]`, "prompt");
  await typeInto(
    page,
    `.capi-section input[placeholder="${text("placeholder.custom_api_value")}"]`,
    "hi there",
  );
  await click(page, "customApi.debug.run");
  await waitFor("the extracted values", () =>
    page.evaluate(() => {
      const lines = [...document.querySelectorAll(".capi-extracted__line")].map((line) => line.textContent);
      return lines.includes("job = j1") && lines.includes("answer = Hello from loopback") && lines;
    }),
  );

  assert.deepEqual(requests.slice(-2), ["POST /start", "GET /result/j1"]);
  for (const scale of [1.0, 1.4, 2.0]) {
    await setScale(page, scale);
    await page.$eval('.capi-step[data-step="1"] .capi-result', (result) =>
      result.scrollIntoView({ block: "center" }),
    );
    await shoot(`custom-api-debug-${scale.toFixed(1)}`);
    assert.deepEqual(await clipped(page), [], `nothing cut at scale ${scale}`);
  }
  await setScale(page, 1.0);

  // Leaving the editor saves the connection with the new step.
  await page.click(`[aria-label="${text("label.connection_name")}"]`);
  await waitFor("the saved step", async () => (await editedConfig(page))?.steps?.length === 2);
  const saved = await editedConfig(page);
  assert.equal(saved.steps[1].url, `${endpoint}/result/{{steps.1.job}}`);
  assert.deepEqual(saved.steps[1].extract, [
    { variable_name: "answer", source: "body", path: "choices.0.message.content" },
  ]);

  // Export lands in the downloads folder as YAML.
  const downloads = join(process.env.HOME, "Downloads");
  mkdirSync(downloads, { recursive: true });
  const exported = join(downloads, "custom-api-config.yaml");
  await click(page, "customApi.exportConfig");
  await waitFor(
    "the exported file",
    () => existsSync(exported) && readFileSync(exported, "utf8").includes("result/"),
  );
  assert.match(readFileSync(exported, "utf8"), /choices\.0\.message\.content/);

  // Remove the second step, then import the exported file: the step is back.
  await page.click('.capi-step[data-step="1"] .capi-step__header button.capi-danger');
  await waitFor("one step", () => page.$$eval(".capi-step", (cards) => cards.length === 1));
  const [chooser] = await Promise.all([
    page.waitForFileChooser({ timeout: 5000 }),
    click(page, "customApi.importConfig"),
  ]);
  await chooser.accept([exported]);
  await waitFor("the imported steps", () => page.$$eval(".capi-step", (cards) => cards.length === 2));
  await page.click(`[aria-label="${text("label.connection_name")}"]`);
  await waitFor(
    "the imported configuration saved",
    async () => (await editedConfig(page))?.steps?.length === 2,
  );
  assert.deepEqual((await editedConfig(page)).steps[1], saved.steps[1]);
  await page.$eval(".capi-editor", (editor) => editor.scrollIntoView({ block: "start" }));
  await shoot("custom-api-imported-1.0");

  // A broken file: the editor says where the fault lies, and the configuration stays as it was.
  const broken = join(downloads, "broken-config.yaml");
  writeFileSync(
    broken,
    "version: 1\nvariables: []\nsteps:\n- name: s\n  method: GET\n  url: https://x.example\n  headers: ~\n" +
      "  extract: []\nresult_from: steps.1.x\n",
  );
  const [again] = await Promise.all([
    page.waitForFileChooser({ timeout: 5000 }),
    click(page, "customApi.importConfig"),
  ]);
  await again.accept([broken]);
  const alert = await waitFor("the import error", () =>
    page.$eval(".capi-import-error", (element) => element.textContent).catch(() => undefined),
  );
  assert.match(alert, /steps\[0\]\.headers: .* at line 7 column 12/);
  assert.ok(alert.includes(text("error.custom_api_import_failed")), alert);
  await page.$eval(".capi-import-error", (element) => element.scrollIntoView({ block: "center" }));
  await shoot("custom-api-import-error-1.0");
  assert.equal(await page.$$eval(".capi-step", (cards) => cards.length), 2);
  assert.deepEqual((await editedConfig(page)).steps[1], saved.steps[1]);
  assert.deepEqual(errors, []);
});
