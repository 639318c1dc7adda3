import { useEffect, useRef } from "react";
import { ipc } from "../runtime/ipc";
import { logError } from "../runtime/log";
import { currentWindow } from "../runtime/shell";
import { type SizingInput, windowSize } from "./shared/windowSize";

/** `ready` is false until the settings, and with them the scale, have arrived. */
export type SizingState = Omit<SizingInput, "previousScale"> & { autoResize: boolean; ready: boolean };

/**
 * Keeps the window's zoom at the user's scale and its size in step with what it shows. With automatic resizing
 * off, only the first run after it was turned off still resizes.
 */
export function useWindowSizing(state: SizingState, onHomeShown: () => void): void {
  const previousScale = useRef<number | null>(null);
  const resizedWhileFixed = useRef(false);
  const {
    scale,
    wizardShown,
    settingsShown,
    tourShown,
    visibleActionCount,
    settingsContentHeight,
    autoResize,
    ready,
  } = state;

  useEffect(() => {
    if (!ready) return;
    const window = currentWindow();
    window.setZoom(scale).catch(() => {});
    const input = { scale, wizardShown, settingsShown, tourShown, visibleActionCount, settingsContentHeight };
    const previous = previousScale.current;
    previousScale.current = scale;
    if (!autoResize) {
      if (resizedWhileFixed.current) return;
      resizedWhileFixed.current = true;
    } else {
      resizedWhileFixed.current = false;
    }
    if (!wizardShown && !settingsShown) onHomeShown();
    const { width, height } = windowSize({ ...input, previousScale: previous });
    window
      .setSize(width, height)
      .catch((error) => logError("Window sizing: setSize failed", error))
      .then(() => ipc.clampMainWindowToScreen(width, height))
      .catch(() => {});
  }, [
    ready,
    scale,
    wizardShown,
    settingsShown,
    tourShown,
    visibleActionCount,
    settingsContentHeight,
    autoResize,
    onHomeShown,
  ]);
}
