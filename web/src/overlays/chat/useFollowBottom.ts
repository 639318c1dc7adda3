import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";

/** How close to the end a list must be to keep following what is added to it. */
const bottomSlack = 60;

const nearEnd = (element: HTMLElement) =>
  element.scrollTop + element.clientHeight >= element.scrollHeight - bottomSlack;

/**
 * Keeps a scrolling list at its end while the user has left it there: `changed` are the values whose change
 * adds to the list, `layout` those that change its height without adding anything. A new `start` (another
 * conversation) begins at the end again. Only the user's own scrolling up stops the following: a message
 * that grows the list between our scroll and its event must not count as the user leaving the end.
 */
export function useFollowBottom(start: unknown, changed: unknown[], layout: unknown) {
  const list = useRef<HTMLDivElement>(null);
  const following = useRef(true);
  const lastTop = useRef(0);
  const [atBottom, setAtBottom] = useState(true);
  const measure = useCallback(() => {
    const element = list.current;
    if (element) setAtBottom(nearEnd(element));
  }, []);
  const onScroll = useCallback(() => {
    const element = list.current;
    if (!element) return;
    const up = element.scrollTop < lastTop.current;
    lastTop.current = element.scrollTop;
    if (nearEnd(element)) following.current = true;
    else if (up) following.current = false;
    measure();
  }, [measure]);
  const followEnd = useCallback(() => {
    const element = list.current;
    if (element && following.current) element.scrollTop = element.scrollHeight;
    if (element) lastTop.current = element.scrollTop;
    // A list that shrank or was replaced may now fit, or end further down than it did.
    measure();
  }, [measure]);
  useLayoutEffect(() => {
    following.current = true;
  }, [start]);
  useLayoutEffect(() => {
    const frame = requestAnimationFrame(followEnd);
    return () => cancelAnimationFrame(frame);
  }, changed);
  useEffect(followEnd, [layout, followEnd]);
  const toBottom = useCallback(() => {
    const element = list.current;
    following.current = true;
    element?.scrollTo({ top: element.scrollHeight, behavior: "smooth" });
  }, []);
  return { list, atBottom, onScroll, toBottom };
}
