import { useApp } from "../../runtime/AppProvider";
import { Button } from "../../widgets/Button";

/** Offers the local speech recogniser before any service is chosen. */
export function SpeechStep({ onDownload, onSkip }: { onDownload: () => void; onSkip: () => void }) {
  const { t } = useApp();
  return (
    <div className="wizard-step">
      <h3 className="ty-heading">{t("wizard.whisper_title")}</h3>
      <p className="ty-body">{t("wizard.whisper_subtitle")}</p>
      <p className="ty-small form-note">{t("wizard.whisper_model_info")}</p>
      <p className="ty-micro form-note">
        {t("whisper.source_model")}
        <br />
        {t("whisper.license")}
      </p>
      <div className="wizard-buttons">
        <Button onClick={onDownload}>{t("wizard.whisper_download")}</Button>
        <Button variant="secondary" onClick={onSkip}>
          {t("wizard.whisper_skip")}
        </Button>
      </div>
    </div>
  );
}
