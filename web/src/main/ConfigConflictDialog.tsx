import { useState } from "react";
import { useApp } from "../runtime/AppProvider";
import { ipc } from "../runtime/ipc";
import { logError } from "../runtime/log";
import { currentWindow } from "../runtime/shell";
import { Button } from "../widgets/Button";
import { Modal } from "../widgets/Modal";
import { Text } from "../widgets/Text";

/**
 * Settings written by another version of the program hold keys this one does not know. Only a choice closes
 * this dialog: neither Escape nor a click beside it does.
 */
export function ConfigConflictDialog({ open, onResolved }: { open: boolean; onResolved: () => void }) {
  const { t, refreshData } = useApp();
  const [running, setRunning] = useState<string | null>(null);

  const run = async (tag: string, choice: () => Promise<void>) => {
    setRunning(tag);
    try {
      await choice();
    } catch (error) {
      logError(tag, error);
    } finally {
      setRunning(null);
    }
  };
  const closeWindow = () => currentWindow().close();

  const choices = [
    {
      label: "dialog.config_incompatible.option_continue",
      warning: "dialog.config_incompatible.warn_continue",
      variant: "primary" as const,
      tag: "accept_config_incompatibility",
      work: async () => {
        await ipc.acceptConfigIncompatibility();
        await refreshData();
        onResolved();
      },
    },
    {
      label: "dialog.config_incompatible.option_close",
      variant: "secondary" as const,
      tag: "close",
      work: closeWindow,
    },
    {
      label: "dialog.config_incompatible.option_delete",
      warning: "dialog.config_incompatible.warn_delete",
      variant: "danger" as const,
      tag: "delete_all_user_data",
      work: async () => {
        await ipc.deleteAllUserData();
        await closeWindow();
      },
    },
  ];

  return (
    <Modal
      open={open}
      variant="config_conflict"
      closeOnEscape={false}
      title={t("dialog.config_incompatible.title")}
    >
      <Text as="p" variant="body-sm" color="secondary" className="config-conflict__body">
        {t("dialog.config_incompatible.body")}
      </Text>
      <div className="config-conflict__choices">
        {choices.map((choice) => (
          <div key={choice.label} className="config-conflict__choice">
            <Button
              variant={choice.variant}
              disabled={running !== null}
              busy={running === choice.tag}
              onClick={() => run(choice.tag, choice.work)}
            >
              {t(choice.label)}
            </Button>
            {choice.warning && (
              <Text as="p" variant="small" color="warning">
                {t(choice.warning)}
              </Text>
            )}
          </div>
        ))}
      </div>
    </Modal>
  );
}
