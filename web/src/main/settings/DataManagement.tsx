import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { AppInput, Button, FormField } from "../../widgets";
import { NumberInput } from "../../widgets/NumberInput";
import { NumberRow, useSettingWriters } from "../shared/controls";
import {
  canDeleteAllData,
  type DataDialogs,
  deleteAllData,
  exportData,
  importData,
  restoreDefaults,
} from "./dataFlows";

/** The confirmation of "delete all data", kept while the user looks at another sub-tab. */
export interface DeleteDraft {
  shown: boolean;
  typed: string;
}

/**
 * The program's housekeeping: restoring every default, the daily limit on calls, where files are saved, how
 * soon the clipboard is emptied, and the user's data as a whole.
 */
export function DataTab({
  dialogs,
  draft,
  onDraft,
}: {
  dialogs: DataDialogs;
  draft: DeleteDraft;
  onDraft: (draft: DeleteDraft) => void;
}) {
  const { state, t, refreshData, updateSetting } = useApp();
  const { patch } = useSettingWriters();
  const settings = state.settings;
  const app = settings?.app;
  const storedLimit = settings?.safety?.daily_api_call_limit ?? 500;

  const patchApp = async (change: Partial<NonNullable<typeof app>>) => {
    if (app && (await patch({ app: { ...app, ...change } }))) await refreshData();
  };
  const browse = async () => {
    const folder = await ipc.pickFolder().catch(() => null);
    if (folder) await patchApp({ default_save_folder: folder });
  };
  const autoClear = app?.clipboard_auto_clear_seconds ?? 0;
  const folder = app?.default_save_folder ?? "";

  return (
    <div className="settings-panel data-tab">
      <section data-tour-id="settings-restore-defaults">
        <Button
          variant="secondary"
          className="data-tab__wide"
          onClick={() => void restoreDefaults(t, settings, updateSetting, refreshData, dialogs)}
        >
          {t("label.restore_defaults")}
        </Button>
      </section>
      <NumberRow
        label={t("label.daily_api_call_limit")}
        hint={t("label.daily_api_call_limit_desc")}
        stored={storedLimit}
        min={10}
        max={100000}
        empty={500}
        onCommit={(value) => patch({ safety: { daily_api_call_limit: value } })}
      />
      <section className="data-tab__folder">
        <h3 className="ty-body">{t("label.default_save_folder")}</h3>
        <p className="ty-small">{t("label.default_save_folder_desc")}</p>
        <div className="data-tab__folder-row">
          <AppInput
            readOnly
            aria-label={t("label.default_save_folder")}
            placeholder="..."
            value={folder}
            title={folder || undefined}
          />
          <Button variant="secondary" onClick={() => void browse()}>
            {t("label.browse")}
          </Button>
          {folder && (
            <Button
              variant="secondary"
              aria-label={t("label.clear_save_folder")}
              title={t("label.clear_save_folder")}
              onClick={() => void patchApp({ default_save_folder: null })}
            >
              ×
            </Button>
          )}
        </div>
      </section>
      <div className="settings-row settings-row--stacked">
        <FormField label={t("label.clipboard_auto_clear")} hint={t("label.clipboard_auto_clear_global_desc")}>
          <span className="settings-row__controls">
            <span className="ty-small">
              {t(autoClear === 0 ? "label.clipboard_auto_clear_off" : "label.clipboard_auto_clear_unit")}
            </span>
            <NumberInput
              aria-label={t("label.clipboard_auto_clear")}
              width="sm"
              min={0}
              max={300}
              empty={0}
              value={autoClear}
              onValue={(seconds) => patchApp({ clipboard_auto_clear_seconds: seconds ?? 0 })}
            />
          </span>
        </FormField>
        {autoClear >= 1 && autoClear <= 4 && (
          <p className="ty-small settings-row__warning" role="alert">
            {t("label.clipboard_auto_clear_warning")}
          </p>
        )}
      </div>
      <section data-tour-id="settings-data-mgmt" className="data-management">
        <section>
          <h3 className="ty-body">{t("label.export_data")}</h3>
          <p className="ty-small">{t("label.export_data_desc")}</p>
          <Button variant="secondary" onClick={() => void exportData(dialogs)}>
            {t("label.export_data")}
          </Button>
        </section>
        <section>
          <h3 className="ty-body">{t("label.import_data")}</h3>
          <p className="ty-small">{t("label.import_data_desc")}</p>
          <Button variant="secondary" onClick={() => importData(t, dialogs, refreshData)}>
            {t("label.import_data")}
          </Button>
        </section>
        <hr />
        <section>
          <h3 className="ty-body">{t("label.delete_all_data")}</h3>
          <p className="ty-small">{t("label.delete_all_data_desc")}</p>
          {draft.shown ? (
            <div className="data-management__confirm">
              <AppInput
                autoFocus
                aria-label={t("label.delete_all_data_confirm")}
                placeholder={t("label.delete_all_data_confirm")}
                value={draft.typed}
                onChange={(event) => onDraft({ shown: true, typed: event.target.value })}
              />
              <Button
                variant="danger"
                disabled={!canDeleteAllData(draft.typed)}
                onClick={() => void deleteAllData(dialogs)}
              >
                {t("label.delete_all_data")}
              </Button>
              <Button variant="secondary" onClick={() => onDraft({ shown: false, typed: "" })}>
                {t("label.cancel")}
              </Button>
            </div>
          ) : (
            <Button variant="danger" onClick={() => onDraft({ shown: true, typed: "" })}>
              {t("label.delete_all_data")}
            </Button>
          )}
        </section>
      </section>
    </div>
  );
}
