// "Delete all data" in the real program: after the word is typed and the button pressed, nothing of ours is
// left in the data folder (its log included) or the keyring, nothing else in the home folder is touched, and
// the program ends rather than write its state back.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { click, skipWizard } from "./main_window.mjs";
import { dataDir, Program, waitFor } from "./program.mjs";

const secret = "sk-delete-me-0123456789";
/** Every secret of ours that the keyring holds. */
const ourSecrets = () => {
  try {
    return execFileSync("secret-tool", ["search", "--all", "service", "Brindlewharf"], {
      encoding: "utf8",
      stdio: ["ignore", "pipe", "pipe"],
    });
  } catch {
    return "";
  }
};

let program;
after(() => program?.stop());

test("delete all data leaves nothing of ours, touches nothing else, and ends the program", async () => {
  const mine = join(process.env.HOME, "notes.txt");
  writeFileSync(mine, "not the program's");
  program = await Program.start();
  const page = await program.page("index.html");
  await skipWizard(page);
  await page.evaluate(async (secret) => {
    const id = "11111111-2222-3333-4444-555555555555";
    await window.shell.invoke("create_connection", {
      connection: {
        connection_id: id,
        display_name: "Keyed",
        provider_id: "openai",
        model_id: "gpt-5.2",
        capabilities: ["llm"],
        default_for: ["llm"],
        auth_method: "api_key",
        parent_id: null,
        custom_fields: [],
      },
    });
    await window.shell.invoke("save_connection_secret", { connectionId: id, payload: { secret } });
  }, secret);
  await waitFor("the key in the keyring", () => ourSecrets().includes(secret));
  assert.ok(readdirSync(dataDir()).length > 1);

  await page.evaluate(() => document.querySelector(".title-bar__buttons button")?.click());
  await click(page, "label.subtab_data", ".sub-tab");
  await click(page, "label.delete_all_data");
  const confirm = await waitFor("the confirmation field", () => page.$(".data-management__confirm input"));
  await confirm.type("delete");
  assert.equal(
    await page.$eval(
      ".data-management__confirm .btn-danger, .data-management__confirm button",
      (b) => b.disabled,
    ),
    true,
    "the lower-case word does not unlock the button",
  );
  await confirm.click({ clickCount: 3 });
  await confirm.type("DELETE");
  await page.evaluate(() =>
    document.querySelector(".data-management__confirm button:not([disabled])")?.click(),
  );

  const { code } = await program.exited;
  assert.equal(code, 0);
  assert.match(program.output, /All user data deleted/);
  program = undefined;
  // The web views' storage goes as well, and nothing comes back once the program has ended.
  const profile = join(
    process.env.XDG_DATA_HOME ?? join(process.env.HOME, ".local/share"),
    "com.corvenmoor.ai",
  );
  await sleep(1000);
  assert.deepEqual(readdirSync(dataDir()), []);
  assert.equal(existsSync(profile), false);
  assert.equal(ourSecrets(), "");
  assert.equal(readFileSync(mine, "utf8"), "not the program's");
});

test("the page hears that the deletion went through before the program ends", async () => {
  program = await Program.start();
  const page = await program.mainPage();
  await page.evaluate(() => window.shell.invoke("patch_settings", { patch: { show_qp_audio: false } }));
  assert.ok(readdirSync(dataDir()).includes("settings.json"));
  assert.equal(await page.evaluate(() => window.shell.invoke("delete_all_user_data")), null);
  const { code } = await program.exited;
  program = undefined;
  assert.equal(code, 0);
  assert.deepEqual(readdirSync(dataDir()), []);
});
