import { useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { Button } from "../../widgets/Button";
import { Modal } from "../../widgets/Modal";

const safeguardSeconds = 10;

/**
 * Asks the user to prove that the keyboard still reaches the window after a mode that swallows input was
 * chosen; without an answer the mode falls back by itself. Only its buttons and its countdown end it.
 */
export function HotkeyModeSafeguard({ onKeep, onRevert }: { onKeep: () => void; onRevert: () => void }) {
  const { t } = useApp();
  const [ready, setReady] = useState(false);
  const [left, setLeft] = useState(safeguardSeconds);
  const body = useRef<HTMLDivElement>(null);
  const revert = useRef(onRevert);
  revert.current = onRevert;

  useEffect(() => {
    const timer = setInterval(() => setLeft((seconds) => seconds - 1), 1000);
    return () => clearInterval(timer);
  }, []);
  useEffect(() => {
    if (left <= 0) revert.current();
  }, [left]);

  return (
    <Modal
      open
      title={t("label.hotkey_safeguard_title")}
      initialFocus={body}
      footer={
        <div className="confirm-dialog__buttons">
          <Button variant="secondary" onClick={onRevert}>
            {t("label.cancel")}
          </Button>
          <Button disabled={!ready} onClick={onKeep}>
            {t("label.confirm")}
          </Button>
        </div>
      }
    >
      {/* biome-ignore lint/a11y/noStaticElementInteractions: any key typed here proves the keyboard works */}
      <div ref={body} tabIndex={-1} className="safeguard__body" onKeyDown={() => setReady(true)}>
        <p className={`ty-body${ready ? " safeguard__ready" : ""}`}>
          {t(ready ? "label.hotkey_safeguard_ready" : "label.hotkey_safeguard_waiting")}
        </p>
        <p className="ty-small safeguard__message">
          {t("label.hotkey_safeguard_message")} ({left}s)
        </p>
      </div>
    </Modal>
  );
}
