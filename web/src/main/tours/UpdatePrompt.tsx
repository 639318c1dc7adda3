import { useApp } from "../../runtime/AppProvider";
import { Button } from "../../widgets/Button";
import { Modal } from "../../widgets/Modal";
import type { UpdatePromptProps } from "../shared/shellContext";

/**
 * Offers a newer release: install it now, later, never, or always without asking. A build that cannot check an
 * installer only tells of the release.
 */
export function UpdatePrompt({ updates, onClose }: UpdatePromptProps) {
  const { t } = useApp();
  const { update, status, error } = updates;
  if (!update) return null;
  const busy = status === "downloading" || status === "installing";
  const notNow = () => {
    updates.dismiss();
    onClose();
  };
  const footer = busy ? undefined : (
    <div className="update-prompt__buttons">
      {update.installable && (
        <Button onClick={() => void updates.install()}>{t("updater.install_now")}</Button>
      )}
      <Button variant={update.installable ? "secondary" : "primary"} onClick={notNow}>
        {t("updater.not_now")}
      </Button>
      <Button
        variant="secondary"
        onClick={() => {
          void updates.skipVersion();
          onClose();
        }}
      >
        {t("updater.skip_version")}
      </Button>
      {update.installable && (
        <Button variant="secondary" onClick={() => void updates.enableUnattended()}>
          {t("updater.always_auto")}
        </Button>
      )}
    </div>
  );
  return (
    <Modal
      open
      variant="update"
      title={t("updater.update_available")}
      onClose={busy ? undefined : notNow}
      footer={footer}
    >
      <div className="update-prompt">
        <p className="ty-body">{t("updater.version_available").replace("{version}", update.version)}</p>
        {update.notes && <p className="ty-small update-prompt__notes">{update.notes}</p>}
        {!update.installable && <p className="ty-body-sm">{t("updater.no_self_install")}</p>}
        {busy && (
          <p className="ty-body-sm" role="status">
            {t(status === "downloading" ? "updater.downloading" : "updater.installing")}
          </p>
        )}
        {status === "error" && error && (
          <p className="ty-body-sm update-prompt__error" role="alert">
            {error}
          </p>
        )}
      </div>
    </Modal>
  );
}
