import { type ReactNode, useRef } from "react";
import { Button } from "./Button";
import { Modal } from "./Modal";

export interface ConfirmDialogProps {
  open: boolean;
  title: ReactNode;
  message: ReactNode;
  onCancel: () => void;
  onConfirm: () => void;
  confirmLabel: string;
  cancelLabel: string;
  /** Only a confirm button. */
  alert?: boolean;
}

/** A question that only its buttons answer: Escape and clicks beside it do nothing. */
export function ConfirmDialog({
  open,
  title,
  message,
  onCancel,
  onConfirm,
  confirmLabel,
  cancelLabel,
  alert,
}: ConfirmDialogProps) {
  const confirm = useRef<HTMLButtonElement>(null);
  return (
    <Modal
      open={open}
      title={title}
      initialFocus={confirm}
      footer={
        <div className="confirm-dialog__buttons">
          {!alert && (
            <Button variant="secondary" onClick={onCancel}>
              {cancelLabel}
            </Button>
          )}
          <Button ref={confirm} className="confirm-dialog__confirm" onClick={onConfirm}>
            {confirmLabel}
          </Button>
        </div>
      }
    >
      <p className="confirm-dialog__message ty-body">{message}</p>
    </Modal>
  );
}
