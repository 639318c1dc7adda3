import type { MouseEvent as ReactMouseEvent } from "react";
import { useRef } from "react";
import { currentWindow } from "../../runtime/shell";

/** How far the pointer moves before a press becomes a drag of the window. */
const dragThreshold = 5;

function excluded(target: EventTarget | null, selector: string): boolean {
  return target instanceof Element && target.closest(selector) !== null;
}

/**
 * Lets the page's surface drag the window. A press that does not move is a click. Presses on elements that
 * match `excludeSelector` are neither.
 */
export function useWindowDrag(excludeSelector: string, onClick?: () => void) {
  const start = useRef<{ x: number; y: number } | null>(null);
  return {
    onMouseDown(event: ReactMouseEvent) {
      if (excluded(event.target, excludeSelector)) return;
      start.current = { x: event.screenX, y: event.screenY };
    },
    onMouseMove(event: ReactMouseEvent) {
      const from = start.current;
      if (!from) return;
      if (
        Math.abs(event.screenX - from.x) > dragThreshold ||
        Math.abs(event.screenY - from.y) > dragThreshold
      ) {
        start.current = null;
        currentWindow()
          .startDragging()
          .catch(() => {});
      }
    },
    onMouseUp(event: ReactMouseEvent) {
      if (start.current && onClick && !excluded(event.target, excludeSelector)) onClick();
      start.current = null;
    },
  };
}
