import { type RefObject, useEffect, useRef } from "react";

/** Calls back on every mouse press outside all the given elements; elements not yet drawn are ignored. */
export function useOutsideClick(
  elements: RefObject<HTMLElement | null>[],
  onOutside: () => void,
  enabled = true,
): void {
  const latest = useRef({ elements, onOutside });
  latest.current = { elements, onOutside };
  useEffect(() => {
    if (!enabled) return;
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node | null;
      const inside = latest.current.elements.some(
        (ref) => ref.current && target && ref.current.contains(target),
      );
      if (!inside) latest.current.onOutside();
    };
    document.addEventListener("mousedown", onPress);
    return () => document.removeEventListener("mousedown", onPress);
  }, [enabled]);
}
