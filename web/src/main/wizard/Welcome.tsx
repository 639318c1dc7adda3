import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { Button } from "../../widgets/Button";

export function Welcome({ onSetup, onDecline }: { onSetup: () => void; onDecline: () => void }) {
  const { t } = useApp();
  const link = (urlKey: string, labelKey: string) => (
    <button type="button" className="link-btn" onClick={() => ipc.openUrl(t(urlKey)).catch(() => {})}>
      {t(labelKey)}
    </button>
  );
  const consent = t("wizard.terms_consent").split(/(\{terms_url\}|\{privacy_url\})/);
  return (
    <div className="wizard-step" data-tour-id="wizard-welcome">
      <h2 className="ty-title wizard-title">{t("wizard.title")}</h2>
      <p className="ty-body">{t("wizard.subtitle")}</p>
      <div className="wizard-buttons wizard-buttons--stacked">
        <Button onClick={onSetup}>{t("wizard.yes_setup")}</Button>
        <Button variant="secondary" onClick={onDecline}>
          {t("wizard.no_thanks")}
        </Button>
      </div>
      <p className="ty-small form-note">{t("wizard.no_thanks_desc")}</p>
      <p className="ty-micro form-note">
        {consent.map((part, index) =>
          part === "{terms_url}" ? (
            <span key={part}>{link("about.terms_url", "label.terms_of_service")}</span>
          ) : part === "{privacy_url}" ? (
            <span key={part}>{link("about.privacy_url", "about.privacy_label")}</span>
          ) : (
            // The text's pieces keep their order.
            <span key={index}>{part}</span>
          ),
        )}
      </p>
    </div>
  );
}
