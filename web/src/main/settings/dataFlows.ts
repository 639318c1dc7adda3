import { ipc } from "../../runtime/ipc";
import { errorText, logError } from "../../runtime/log";
import type { ImportSummary } from "../../runtime/records";

type Translate = (key: string) => string;

/** The two dialogs that the data section needs; the settings screen supplies them. */
export interface DataDialogs {
  showAlert: (message: string) => void;
  showConfirm: (message: string, onConfirm: () => void) => void;
}

/** The word that the user types before all data is deleted: exactly this, in upper case. */
export const deleteConfirmWord = "DELETE";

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
  if (summary.connection_ids_cleared === 0 && summary.chains_cleared === 0) return imported;
  const warnings = fill(t("status.data_import_warnings"), {
    conn_count: summary.connection_ids_cleared,
    chain_count: summary.chains_cleared,
  });
  return `${imported} ${warnings}`;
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

/** The core ends the program once everything is gone, so that nothing in memory is written back. */
export async function deleteAllData(): Promise<void> {
  try {
    await ipc.deleteAllUserData();
  } catch (error) {
    logError("delete_all_user_data", error);
  }
}
