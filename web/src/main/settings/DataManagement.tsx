import { useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { AppInput, Button } from "../../widgets";
import { canDeleteAllData, type DataDialogs, deleteAllData, exportData, importData } from "./dataFlows";

/** Export, import and deletion of all the user's data, for the data sub-tab of the general settings. */
export function DataManagement({ dialogs }: { dialogs: DataDialogs }) {
  const { t, refreshData } = useApp();
  const [confirming, setConfirming] = useState(false);
  const [typed, setTyped] = useState("");
  const cancel = () => {
    setConfirming(false);
    setTyped("");
  };

  return (
    <div className="data-management" data-tour-id="settings-data-mgmt">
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
        {confirming ? (
          <div className="data-management__confirm">
            <AppInput
              autoFocus
              aria-label={t("label.delete_all_data_confirm")}
              placeholder={t("label.delete_all_data_confirm")}
              value={typed}
              onChange={(event) => setTyped(event.target.value)}
            />
            <Button variant="danger" disabled={!canDeleteAllData(typed)} onClick={() => void deleteAllData()}>
              {t("label.delete_all_data")}
            </Button>
            <Button variant="secondary" onClick={cancel}>
              {t("label.cancel")}
            </Button>
          </div>
        ) : (
          <Button variant="danger" onClick={() => setConfirming(true)}>
            {t("label.delete_all_data")}
          </Button>
        )}
      </section>
    </div>
  );
}
