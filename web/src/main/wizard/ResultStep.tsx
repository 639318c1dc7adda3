import { Check, X } from "lucide-react";
import type { ReactNode } from "react";
import { useApp } from "../../runtime/AppProvider";
import { Button } from "../../widgets/Button";

/** "no credits" stands out in a refusal, in whatever case the service wrote it. */
function emphasiseNoCredits(text: string): ReactNode {
  return text.split(/(no credits)/i).map((part, index) =>
    // The parts keep their order for the life of the message.
    index % 2 ? <b key={index}>{part}</b> : <span key={index}>{part}</span>,
  );
}

/** The connection passed its test. */
export function SuccessStep({
  message,
  onAddAnother,
  onDone,
}: {
  message: string;
  onAddAnother: () => void;
  onDone: () => void;
}) {
  const { t } = useApp();
  return (
    <div className="wizard-result">
      <Check className="wizard-result__icon text-success" size={36} aria-hidden="true" />
      <h3 className="ty-heading">{t("wizard.success_title")}</h3>
      <p className="ty-body">{message}</p>
      <div className="wizard-buttons">
        <Button variant="secondary" onClick={onAddAnother}>
          {t("wizard.add_another")}
        </Button>
        <Button onClick={onDone}>{t("wizard.no_thanks_done")}</Button>
      </div>
    </div>
  );
}

/** The connection failed its test: try again, keep it anyway, or leave. */
export function FailureStep({
  error,
  canSaveAnyway,
  onRetry,
  onSaveAnyway,
  onSkip,
}: {
  error: string;
  canSaveAnyway: boolean;
  onRetry: () => void;
  onSaveAnyway: () => void;
  onSkip: () => void;
}) {
  const { t } = useApp();
  return (
    <div className="wizard-result">
      <X className="wizard-result__icon text-error" size={36} aria-hidden="true" />
      <h3 className="ty-heading">{t("wizard.fail_title")}</h3>
      <p className="ty-small wizard-error" role="alert">
        {emphasiseNoCredits(error)}
      </p>
      <p className="ty-small form-note">{t("wizard.fail_hint")}</p>
      <div className="wizard-buttons">
        <Button onClick={onRetry}>{t("wizard.try_again")}</Button>
        {canSaveAnyway && (
          <Button variant="secondary" onClick={onSaveAnyway}>
            {t("wizard.save_anyway")}
          </Button>
        )}
        <Button variant="secondary" onClick={onSkip}>
          {t("wizard.skip")}
        </Button>
      </div>
    </div>
  );
}
