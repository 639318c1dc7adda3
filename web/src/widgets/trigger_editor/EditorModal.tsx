import type { ReactNode } from "react";
import { useApp } from "../../runtime/AppProvider";
import { Button } from "../Button";
import { Modal } from "../Modal";

/**
 * The frame of both trigger editors: Escape does not close it, since Escape may be the key being recorded;
 * a click beside it saves, like the save button.
 */
export function EditorModal({
  title,
  onSave,
  onCancel,
  children,
}: {
  title: string;
  onSave: () => void;
  onCancel: () => void;
  children: ReactNode;
}) {
  const { t } = useApp();
  return (
    <Modal
      open
      title={title}
      onClose={onSave}
      closeOnEscape={false}
      maxWidth={450}
      className="trigger-editor"
      footer={
        <div className="confirm-dialog__buttons">
          <Button variant="secondary" onClick={onCancel}>
            {t("label.cancel_edit")}
          </Button>
          <Button onClick={onSave}>{t("label.save")}</Button>
        </div>
      }
    >
      {children}
    </Modal>
  );
}
