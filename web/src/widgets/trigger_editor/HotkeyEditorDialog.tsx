import { type KeyboardEvent, useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { Button } from "../Button";
import { ToggleSwitch } from "../ToggleSwitch";
import { EditorModal } from "./EditorModal";
import { HotkeyDisplay } from "./TriggerDisplay";
import { canonicalHotkey, chordOf, isSystemShortcut, keyToken } from "./triggers";
import { focusLater, useHotkeysSuspended } from "./useHotkeysSuspended";

export interface HotkeyEditorDialogProps {
  open: boolean;
  hotkey: string | null | undefined;
  doubleTap?: boolean;
  title?: string;
  instruction?: string;
  onSave: (hotkey: string | null, doubleTap: boolean) => void;
  onCancel: () => void;
}

/** Records a key chord: every key pressed in the area joins it until it is recorded afresh. */
export function HotkeyEditorDialog(props: HotkeyEditorDialogProps) {
  if (!props.open) return null;
  return <OpenHotkeyEditor {...props} />;
}

function OpenHotkeyEditor({
  hotkey,
  doubleTap = false,
  title,
  instruction,
  onSave,
  onCancel,
}: HotkeyEditorDialogProps) {
  const { t } = useApp();
  const area = useRef<HTMLButtonElement>(null);
  const [pressed, setPressed] = useState<string[]>([]);
  const [recorded, setRecorded] = useState<string>(hotkey ?? "");
  const [tap, setTap] = useState(doubleTap);
  useHotkeysSuspended(true);

  useEffect(() => focusLater(() => area.current, 100), []);
  const refocus = () => focusLater(() => area.current, 50);

  const onKeyDown = (event: KeyboardEvent) => {
    event.preventDefault();
    event.stopPropagation();
    const token = keyToken(event.key, event.code);
    if (!token || pressed.includes(token)) return;
    const next = [...pressed, token];
    setPressed(next);
    setRecorded(chordOf(next));
  };
  const withheld = (event: KeyboardEvent) => {
    event.preventDefault();
    event.stopPropagation();
  };
  const restart = (value: string, keepTap = tap) => {
    setPressed([]);
    setRecorded(value);
    setTap(keepTap);
    refocus();
  };
  const save = () => onSave(canonicalHotkey(recorded), tap);
  const note = isSystemShortcut(recorded)
    ? { key: "warn.hotkey_system_conflict", warning: true }
    : recorded
      ? { key: "hint.hotkey_test_after_save", warning: false }
      : null;

  return (
    <EditorModal title={title ?? t("label.hotkey_editor_title")} onSave={save} onCancel={onCancel}>
      <p className="ty-small trigger-editor__instruction">
        {instruction ?? t("label.hotkey_editor_instruction")}
      </p>
      <button
        ref={area}
        type="button"
        className="trigger-editor__area"
        aria-label={t("label.hotkey_click_to_record")}
        onKeyDown={onKeyDown}
        onKeyUp={withheld}
      >
        {recorded ? (
          <HotkeyDisplay hotkey={recorded} doubleTap={tap} size="large" />
        ) : (
          <span className="ty-small trigger-editor__prompt">{t("label.hotkey_click_to_record")}</span>
        )}
      </button>
      <div className="trigger-editor__row">
        <ToggleSwitch checked={tap} onChange={setTap} label={t("label.double_tap")} />
        <div>
          <div className="ty-body">{t("label.double_tap")}</div>
          <div className="ty-small trigger-editor__muted">{t("label.double_tap_desc")}</div>
        </div>
      </div>
      <div className="trigger-editor__tools">
        <Button variant="secondary" onClick={() => restart(hotkey ?? "", doubleTap)}>
          ↺ {t("label.hotkey_reset")}
        </Button>
        <Button variant="secondary" onClick={() => restart("")}>
          ⏏ {t("label.hotkey_re_record")}
        </Button>
        <Button variant="secondary" onClick={() => restart("")}>
          ✕ {t("label.hotkey_delete")}
        </Button>
      </div>
      {note && (
        <p className={`ty-small trigger-editor__note${note.warning ? " is-warning" : ""}`} role="status">
          {t(note.key)}
        </p>
      )}
    </EditorModal>
  );
}
