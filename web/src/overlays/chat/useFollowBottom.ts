import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";

/** How close to the end a list must be to keep following what is added to it. */
const bottomSlack = 60;

/**
 * Keeps a scrolling list at its end while the user has left it there: `changed` are the values whose change
 * adds to the list, `layout` those that change its height without adding anything. A new `start` (another
 * conversation) begins at the end again.
 */
export function useFollowBottom(start: unknown, changed: unknown[], layout: unknown) {
  const list = useRef<HTMLDivElement>(null);
  const following = useRef(true);
  const [atBottom, setAtBottom] = useState(true);
  const measure = useCallback(() => {
    const element = list.current;
    if (!element) return;
    const bottom = element.scrollTop + element.clientHeight >= element.scrollHeight - bottomSlack;
    following.current = bottom;
    setAtBottom(bottom);
  }, []);
  useLayoutEffect(() => {
    following.current = true;
  }, [start]);
  useLayoutEffect(() => {
    const frame = requestAnimationFrame(() => {
      const element = list.current;
      if (element && following.current) element.scrollTop = element.scrollHeight;
      // A list that shrank or was replaced may now fit, or end further down than it did.
      measure();
    });
    return () => cancelAnimationFrame(frame);
  }, changed);
  useEffect(measure, [layout, measure]);
  const toBottom = useCallback(() => {
    const element = list.current;
    element?.scrollTo({ top: element.scrollHeight, behavior: "smooth" });
  }, []);
  return { list, atBottom, onScroll: measure, toBottom };
}
