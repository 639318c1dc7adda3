import { Minus, Settings, X } from "lucide-react";
import { useApp } from "../runtime/AppProvider";
import { ipc } from "../runtime/ipc";
import { logError } from "../runtime/log";
import { currentWindow } from "../runtime/shell";
import { Button } from "../widgets/Button";
import { Text } from "../widgets/Text";
import { Tooltip } from "../widgets/Tooltip";

/** What the clipboard holds when nothing of the user's is there; clearing it again empties it for real. */
const clipboardPlaceholder = "Your clipboard is ready. Ctrl+C any text or type to transform it with AI.";

interface TitleBarProps {
  onOpenSettings?: () => void;
  closeOnX: boolean;
  toTray: boolean;
}

/** The window's own title bar: it moves the window, and its icon clears the clipboard. */
export function TitleBar({ onOpenSettings, closeOnX, toTray }: TitleBarProps) {
  const { state, t } = useApp();
  const window = currentWindow();
  const name = t("app.name");

  const clearClipboard = () => {
    const full = state.clipboardPreview?.preview === clipboardPlaceholder;
    (full ? ipc.fullClearClipboard() : ipc.clearClipboard()).catch(() => {});
  };
  const minimize = () =>
    (toTray ? window.hide() : window.minimize()).catch((error) => logError("TitleBar: minimize", error));
  const close = () =>
    closeOnX ? window.close().catch((error) => logError("TitleBar: close", error)) : minimize();

  return (
    // biome-ignore lint/a11y/noStaticElementInteractions: moving the window is a pointer gesture; the system's own keys move it too
    <header
      className="title-bar"
      onMouseDown={(event) => {
        if (event.button === 0 && event.target === event.currentTarget)
          window.startDragging().catch((error) => logError("TitleBar: startDragging", error));
      }}
    >
      <Tooltip content={t("tooltip.clear_clipboard")} side="below">
        <button
          type="button"
          className="title-bar__icon"
          onClick={clearClipboard}
          aria-label={t("tooltip.clear_clipboard")}
        >
          <img src="/icon-32.png" width={16} height={16} alt="" />
        </button>
      </Tooltip>
      <Text variant="brand" gradient="accent" className="title-bar__name">
        {name}
      </Text>
      <div className="title-bar__buttons">
        {onOpenSettings && (
          <Button
            variant="icon"
            onClick={onOpenSettings}
            aria-label={t("label.settings")}
            title={t("label.settings")}
          >
            <Settings size={13} aria-hidden="true" />
          </Button>
        )}
        <Button
          variant="icon"
          onClick={minimize}
          aria-label={t("label.minimize")}
          title={t("label.minimize")}
        >
          <Minus size={13} aria-hidden="true" />
        </Button>
        <Button variant="close" onClick={close} aria-label={t("label.close")} title={t("label.close")}>
          <X size={13} aria-hidden="true" />
        </Button>
      </div>
    </header>
  );
}
