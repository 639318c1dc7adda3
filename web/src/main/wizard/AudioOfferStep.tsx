import { useApp } from "../../runtime/AppProvider";
import { Button } from "../../widgets/Button";
import { SpeechServerPanel } from "../speech/SpeechServerPanel";

/** After a first connection without speech, offers a speech service or the local recogniser. */
export function AudioOfferStep({
  providerName,
  onAccept,
  onDecline,
  onLocalInstalled,
}: {
  providerName: string;
  onAccept: () => void;
  onDecline: () => void;
  onLocalInstalled: () => void;
}) {
  const { t } = useApp();
  return (
    <div className="wizard-step">
      <h3 className="ty-heading">{t("wizard.audio_prompt_title")}</h3>
      <p className="ty-body">{t("wizard.audio_prompt_subtitle").replaceAll("{provider}", providerName)}</p>
      <p className="ty-small form-note">{t("wizard.audio_prompt_benefit")}</p>
      <div className="wizard-buttons">
        <Button onClick={onAccept}>{t("wizard.audio_prompt_yes")}</Button>
        <Button variant="secondary" onClick={onDecline}>
          {t("wizard.audio_prompt_no")}
        </Button>
      </div>
      <hr className="wizard-divider" />
      <p className="ty-small">{t("whisper.or_local")}</p>
      <SpeechServerPanel compact onInstallComplete={onLocalInstalled} />
    </div>
  );
}
