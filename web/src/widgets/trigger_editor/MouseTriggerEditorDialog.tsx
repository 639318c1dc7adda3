import { type MouseEvent as ReactMouseEvent, useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { Button } from "../Button";
import { EditorModal } from "./EditorModal";
import { MouseTriggerDisplay } from "./TriggerDisplay";
import { mouseButtonOf } from "./triggers";
import { focusLater, useHotkeysSuspended } from "./useHotkeysSuspended";

const warningMs = 1500;

export interface MouseTriggerEditorDialogProps {
  open: boolean;
  trigger: string | null | undefined;
  onSave: (trigger: string | null) => void;
  onCancel: () => void;
}

/** The recorded trigger of a press, or the warning that tells why the press cannot be one. */
export function mouseTriggerOf(event: {
  button: number;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}): { trigger: string } | { warning: string } {
  const button = mouseButtonOf(event.button);
  if (!button) return { warning: "label.mouse_unsupported_right" };
  const modifiers = [event.ctrlKey && "ctrl", event.altKey && "alt", event.shiftKey && "shift"].filter(
    (modifier): modifier is string => Boolean(modifier),
  );
  if (button === "left" && modifiers.length === 0) return { warning: "label.mouse_unsupported_bare_left" };
  return { trigger: [...modifiers, button].join("+") };
}

export function MouseTriggerEditorDialog(props: MouseTriggerEditorDialogProps) {
  if (!props.open) return null;
  return <OpenMouseEditor {...props} />;
}

function OpenMouseEditor({ trigger, onSave, onCancel }: MouseTriggerEditorDialogProps) {
  const { t } = useApp();
  const area = useRef<HTMLButtonElement>(null);
  const [recorded, setRecorded] = useState<string>(trigger ?? "");
  const [warning, setWarning] = useState<string | null>(null);
  const warningTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useHotkeysSuspended(true);

  useEffect(() => {
    focusLater(() => area.current, 100);
    // Presses in the area are caught before any element sees them.
    const onPress = (event: MouseEvent) => {
      if (!area.current?.contains(event.target as Node)) return;
      event.preventDefault();
      event.stopPropagation();
      const outcome = mouseTriggerOf(event);
      clearTimeout(warningTimer.current);
      if ("warning" in outcome) {
        setWarning(outcome.warning);
        warningTimer.current = setTimeout(() => setWarning(null), warningMs);
        return;
      }
      setWarning(null);
      setRecorded(outcome.trigger);
      area.current.focus();
    };
    window.addEventListener("mousedown", onPress, true);
    return () => {
      window.removeEventListener("mousedown", onPress, true);
      clearTimeout(warningTimer.current);
    };
  }, []);

  const suppress = (event: ReactMouseEvent) => event.preventDefault();
  const save = () => onSave(recorded || null);
  const restart = (value: string) => {
    setRecorded(value);
    focusLater(() => area.current, 50);
  };

  return (
    <EditorModal title={t("label.mouse_editor_title")} onSave={save} onCancel={onCancel}>
      <p className="ty-small trigger-editor__instruction">{t("label.mouse_editor_instruction")}</p>
      <button
        ref={area}
        type="button"
        className="trigger-editor__area"
        aria-label={t("label.mouse_click_to_record")}
        onContextMenu={suppress}
        onAuxClick={suppress}
      >
        {recorded ? (
          <MouseTriggerDisplay trigger={recorded} size="large" />
        ) : (
          <span className="ty-small trigger-editor__prompt">{t("label.mouse_click_to_record")}</span>
        )}
      </button>
      {warning && (
        <p className="ty-small trigger-editor__note is-warning" role="alert">
          {t(warning)}
        </p>
      )}
      <div className="trigger-editor__tools">
        <Button variant="secondary" onClick={() => restart(trigger ?? "")}>
          ↺ {t("label.hotkey_reset")}
        </Button>
        <Button variant="secondary" onClick={() => restart("")}>
          ✕ {t("label.hotkey_delete")}
        </Button>
      </div>
      {recorded && <p className="ty-small trigger-editor__note">{t("hint.mouse_software_conflict")}</p>}
    </EditorModal>
  );
}
