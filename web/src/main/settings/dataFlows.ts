import { ipc } from "../../runtime/ipc";
import { errorText, logError } from "../../runtime/log";
import type { ImportSummary, SettingsPatch, SettingsSchema } from "../../runtime/records";
import type { DialogServices } from "../shared/MainTriggerControl";

type Translate = (key: string) => string;

/** The two dialogs that the data section needs; the settings screen supplies them. */
export type DataDialogs = DialogServices;

/** The word that the user types before all data is deleted: exactly this, in upper case. */
const deleteConfirmWord = "DELETE";

export function canDeleteAllData(typed: string): boolean {
  return typed === deleteConfirmWord;
}

/** As in "brindlewharf-backup-2027-01-15.json", by the date in UTC. */
export function exportFileName(now: Date): string {
  return `brindlewharf-backup-${now.toISOString().slice(0, 10)}.json`;
}

function fill(text: string, values: Record<string, number>): string {
  return Object.entries(values).reduce(
    (out, [key, value]) => out.replaceAll(`{${key}}`, String(value)),
    text,
  );
}

/** What the user is told after an import; nothing when nothing came in, as after a cancelled file choice. */
export function importAlertText(t: Translate, summary: ImportSummary): string | null {
  if (summary.actions_imported === 0 && summary.user_prompts_imported === 0) return null;
  const imported = fill(t("status.data_imported"), {
    action_count: summary.actions_imported,
    prompt_count: summary.user_prompts_imported,
  });
  const parts = [imported];
  if (summary.connection_ids_cleared > 0 || summary.chains_cleared > 0)
    parts.push(
      fill(t("status.data_import_warnings"), {
        conn_count: summary.connection_ids_cleared,
        chain_count: summary.chains_cleared,
      }),
    );
  if (summary.repeated_ids_dropped > 0 || summary.bindings_cleared > 0)
    parts.push(
      fill(t("status.data_import_repairs"), {
        repeated_count: summary.repeated_ids_dropped,
        binding_count: summary.bindings_cleared,
      }),
    );
  return parts.join(" ");
}

export async function exportData(dialogs: DataDialogs, now = new Date()): Promise<void> {
  try {
    const text = await ipc.exportDataBundle();
    if (!text) return;
    await ipc.saveTextToFile(text, exportFileName(now));
  } catch (error) {
    dialogs.showAlert(errorText(error));
  }
}

export function importData(t: Translate, dialogs: DataDialogs, refreshData: () => Promise<void>): void {
  dialogs.showConfirm(t("confirm.import_data"), async () => {
    try {
      const message = importAlertText(t, await ipc.importDataBundle());
      if (message === null) return;
      await refreshData();
      dialogs.showAlert(message);
    } catch (error) {
      dialogs.showAlert(errorText(error));
    }
  });
}

/**
 * The core ends the program once everything is gone, so that nothing in memory is written back. When
 * something could not be deleted the program runs on, and the user is told what is left.
 */
export async function deleteAllData(dialogs: DataDialogs): Promise<void> {
  try {
    await ipc.deleteAllUserData();
  } catch (error) {
    logError("delete_all_user_data", error);
    dialogs.showAlert(errorText(error));
  }
}

/** What the user's own history of the program holds: never reset by restoring the defaults. */
const keptRootFields = [
  "schema_version",
  "curated_stt_languages",
  "prompt_library",
  "routing_defaults",
  "setup_wizard_dismissed",
  "post_wizard_tour_pending",
] as const;
const keptAppFields = ["window_x", "window_y", "skipped_update_version", "last_update_check"] as const;

/**
 * The defaults as one patch, keeping the window's place, the wizard's flags, the update check's state and the
 * routing defaults as they are now.
 */
export function restoreDefaultsPatch(
  defaults: SettingsSchema,
  current: SettingsSchema | null,
): SettingsPatch {
  const patch: Record<string, unknown> = { ...defaults };
  for (const field of keptRootFields) delete patch[field];
  const app: Record<string, unknown> = { ...defaults.app };
  for (const field of keptAppFields) app[field] = current?.app[field] ?? defaults.app[field];
  patch.app = app;
  return patch as SettingsPatch;
}

export async function restoreDefaults(
  t: Translate,
  current: SettingsSchema | null,
  updateSetting: (patch: SettingsPatch) => Promise<unknown>,
  refreshData: () => Promise<void>,
  dialogs: DataDialogs,
): Promise<void> {
  try {
    await updateSetting(restoreDefaultsPatch(await ipc.getSettingsDefaults(), current));
    await ipc.restoreDefaultActions();
    await ipc.restoreDefaultQuickPrompts();
    await refreshData();
    dialogs.showAlert(t("success.restore_defaults"));
  } catch (error) {
    logError("restore_defaults", error);
    dialogs.showAlert(t("error.restore_defaults_failed"));
  }
}
