import { useEffect } from "react";
import { ipc } from "../../runtime/ipc";

/** Keeps the global triggers quiet while an editor is open, so that pressing the chord does not fire it. */
export function useHotkeysSuspended(open: boolean): void {
  useEffect(() => {
    if (!open) return;
    ipc.setHotkeysSuspended(true).catch(() => {});
    return () => void ipc.setHotkeysSuspended(false).catch(() => {});
  }, [open]);
}

/** Moves the focus to an element after a pause, once the dialog has been drawn. */
export function focusLater(element: () => HTMLElement | null, ms: number): void {
  setTimeout(() => element()?.focus(), ms);
}
