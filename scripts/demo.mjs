// The main job once, on the virtual desktop that scripts/desktop made: copy a small table in a real editor,
// press the hotkey of the built-in JSON action, and show the text before and after.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { skipWizard } from "../tests/e2e/main_window.mjs";
import { openInEditor, Program, saveEditor, screenshot, waitFor, xdotool } from "../tests/e2e/program.mjs";

const shot = process.argv[2];
const hotkey = "ctrl+shift+alt+j";
const table = "name\tlanguage\nAda\tEnglish\nGrace\tCOBOL\n";

const program = await Program.start();
let editor;
try {
  const main = await program.page("index.html");
  const invoke = (command, args) =>
    main.evaluate((name, values) => window.shell.invoke(name, values), command, args);
  await waitFor("the program", () => invoke("get_health"));
  const actions = await invoke("get_actions");
  const json = (Array.isArray(actions) ? actions : actions.actions).find(
    (a) => a.id === "default_paste_as_json",
  );
  await invoke("update_action", {
    actionId: json.id,
    action: { ...json, direct_hotkey: "<ctrl>+<shift>+<alt>+j" },
  });
  await waitFor("the main window", () => !program.hasPage("splash.html"));
  // A first start offers its setup; the demo needs no AI service, so it declines.
  await skipWizard(main);
  await sleep(500);

  const file = join(process.env.HOME, "table.txt");
  writeFileSync(file, table);
  editor = await openInEditor(file);
  xdotool("key", "--clearmodifiers", "ctrl+c");
  console.log(`Before (copied in the editor):\n${table}`);
  xdotool("key", hotkey);
  const after = await waitFor("the JSON in the editor", async () => {
    const text = await saveEditor(editor);
    return text !== table && text;
  });
  console.log(`After pressing ${hotkey}:\n${after}\n`);
  screenshot(shot);
  console.log(`Screenshot: ${shot}`);
} finally {
  editor?.child.kill();
  await program.stop();
}
console.log("On a real desktop, run scripts/run there (or build/release/brindlewharf after scripts/build).");
