import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ImportSummary } from "../../runtime/records";
import { type FakeShell, installFakeShell } from "../../test/fakeShell";
import { openAboutAddress } from "./dataAbout";
import {
  canDeleteAllData,
  deleteAllData,
  exportData,
  exportFileName,
  importAlertText,
  importData,
  restoreDefaultsPatch,
} from "./dataFlows";
import { loggingPatch } from "./dataLogging";

const texts: Record<string, string> = {
  "status.data_imported": "{action_count} actions and {prompt_count} user prompts imported.",
  "status.data_import_warnings": "{conn_count} connection bindings reset, {chain_count} chain links cleared.",
  "status.data_import_repairs": "{repeated_count} repeated, {binding_count} keys cleared.",
};
const t = (key: string) => texts[key] ?? key;
const summary = (counts: Partial<ImportSummary>): ImportSummary => ({
  actions_imported: 0,
  user_prompts_imported: 0,
  backup_path: "",
  connection_ids_cleared: 0,
  chains_cleared: 0,
  repeated_ids_dropped: 0,
  bindings_cleared: 0,
  ...counts,
});

let shell: FakeShell;
const dialogs = { showAlert: vi.fn(), showConfirm: vi.fn((_: string, confirmed: () => void) => confirmed()) };
beforeEach(() => {
  shell = installFakeShell();
  dialogs.showAlert.mockClear();
});

describe("the data section", () => {
  it("tells what an import brought, with its repairs, and nothing after a cancelled choice", () => {
    expect(importAlertText(t, summary({}))).toBeNull();
    expect(importAlertText(t, summary({ actions_imported: 12, user_prompts_imported: 2 }))).toBe(
      "12 actions and 2 user prompts imported.",
    );
    expect(importAlertText(t, summary({ user_prompts_imported: 1, connection_ids_cleared: 3 }))).toBe(
      "0 actions and 1 user prompts imported. 3 connection bindings reset, 0 chain links cleared.",
    );
    expect(
      importAlertText(t, summary({ actions_imported: 4, repeated_ids_dropped: 1, bindings_cleared: 2 })),
    ).toBe("4 actions and 0 user prompts imported. 1 repeated, 2 keys cleared.");
  });

  it("deletes only after the exact word", () => {
    for (const [typed, allowed] of [
      ["DELETE", true],
      ["delete", false],
      ["DELETE ", false],
      ["", false],
    ] as const)
      expect(canDeleteAllData(typed)).toBe(allowed);
  });

  it("tells what a deletion left behind", async () => {
    shell.refuse("delete_all_user_data", "Some of your data could not be deleted: /home/u/.brindlewharf/x");
    await deleteAllData(dialogs);
    expect(dialogs.showAlert).toHaveBeenCalledWith(
      "Some of your data could not be deleted: /home/u/.brindlewharf/x",
    );
  });

  it("saves an export under the day's name, and shows a failure as it came", async () => {
    shell.answer("export_data_bundle", "{}");
    shell.answer("save_text_to_file", null);
    await exportData(dialogs, new Date("2027-01-15T23:30:00Z"));
    expect(shell.callsOf("save_text_to_file")[0]?.args).toEqual({
      content: "{}",
      defaultName: "brindlewharf-backup-2027-01-15.json",
    });
    expect(exportFileName(new Date("2027-01-01T00:00:00Z"))).toBe("brindlewharf-backup-2027-01-01.json");

    shell.refuse("import_data_bundle", "Invalid backup file format");
    const refresh = vi.fn(async () => {});
    importData(t, dialogs, refresh);
    await vi.waitFor(() => expect(dialogs.showAlert).toHaveBeenCalledWith("Invalid backup file format"));
    expect(refresh).not.toHaveBeenCalled();
  });
});

describe("the about dialog", () => {
  it("opens an address only when its text was found", async () => {
    shell.answer("open_url", null);
    for (const address of ["https://brindlewharf.example/privacy.html", "", "[about.terms_url]"])
      openAboutAddress(address);
    await vi.waitFor(() => expect(shell.callsOf("open_url")).toHaveLength(1));
    expect(shell.callsOf("open_url")[0]?.args).toEqual({ url: "https://brindlewharf.example/privacy.html" });
  });
});

describe("the logging sub-tab", () => {
  it("patches the whole logging section", () => {
    expect(loggingPatch(undefined, { debug: true })).toEqual({
      logging: { enabled: true, max_lines: 2000, debug: true },
    });
    expect(loggingPatch({ enabled: false, max_lines: 300, debug: false }, { max_lines: 500 })).toEqual({
      logging: { enabled: false, max_lines: 500, debug: false },
    });
  });
});

describe("restoring the defaults", () => {
  it("keeps the window's place, the wizard's flags, the update state and the routing", () => {
    const defaults = {
      schema_version: 7,
      setup_wizard_dismissed: false,
      post_wizard_tour_pending: false,
      routing_defaults: { default_llm_connection_id: null },
      hotkey_mode: "passive",
      app: {
        ui_scale: 1.4,
        window_x: null,
        window_y: null,
        skipped_update_version: null,
        last_update_check: null,
      },
    } as never;
    const current = {
      hotkey_mode: "consume_grab",
      app: {
        ui_scale: 2,
        window_x: 40,
        window_y: 60,
        skipped_update_version: "1.0.3",
        last_update_check: "x",
      },
    } as never;
    expect(restoreDefaultsPatch(defaults, current)).toEqual({
      hotkey_mode: "passive",
      app: {
        ui_scale: 1.4,
        window_x: 40,
        window_y: 60,
        skipped_update_version: "1.0.3",
        last_update_check: "x",
      },
    });
  });
});
