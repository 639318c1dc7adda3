import { Mouse, Pencil } from "lucide-react";
import type { ReactNode } from "react";
import { useApp } from "../../runtime/AppProvider";
import { Button } from "../Button";
import { Tooltip } from "../Tooltip";
import { HotkeyDisplay, MouseTriggerDisplay } from "./TriggerDisplay";

export interface TriggerControlProps {
  hotkey: string | null | undefined;
  doubleTap?: boolean;
  mouseTrigger: string | null | undefined;
  onEditHotkey: () => void;
  onEditMouse: () => void;
  /** Shown in place of the hotkey's badges. */
  hotkeyElement?: ReactNode;
  conflicting?: boolean;
}

/** A binding's two rows: the hotkey and the mouse trigger, each with its edit button. */
export function TriggerControl({
  hotkey,
  doubleTap = false,
  mouseTrigger,
  onEditHotkey,
  onEditMouse,
  hotkeyElement,
  conflicting = false,
}: TriggerControlProps) {
  const { t } = useApp();
  return (
    <div className={`trigger-control${conflicting ? " is-conflicting" : ""}`}>
      <div className="trigger-control__row">
        {hotkeyElement ?? (
          <HotkeyDisplay hotkey={hotkey} doubleTap={doubleTap} placeholder={t("placeholder.no_hotkey")} />
        )}
        <Button variant="icon" aria-label={t("label.edit")} onClick={onEditHotkey}>
          <Pencil size={13} aria-hidden="true" />
        </Button>
      </div>
      <div className="trigger-control__row">
        <MouseTriggerDisplay trigger={mouseTrigger} placeholder={t("placeholder.no_mouse_trigger")} />
        <Tooltip content={t("label.mouse_trigger")}>
          <Button variant="icon" aria-label={t("label.mouse_trigger")} onClick={onEditMouse}>
            <Mouse size={13} aria-hidden="true" />
          </Button>
        </Tooltip>
      </div>
    </div>
  );
}
