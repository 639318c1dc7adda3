import { useLayoutEffect, useRef, useState } from "react";
import { HotkeyDisplay, MouseTriggerDisplay } from "../../widgets/trigger_editor";

/** Badges whose tops differ by more than this stand on different lines. */
const sameLineTolerancePx = 2;

type Element = React.RefObject<HTMLElement | null>;

/** Whether two elements inside a box sit on one line; judged again whenever the box changes size. */
function useSameLine(box: HTMLElement | null, first: Element, second: Element): boolean {
  const [sameLine, setSameLine] = useState(true);
  useLayoutEffect(() => {
    if (!box) return;
    const judge = () => {
      const a = first.current?.getBoundingClientRect().top;
      const b = second.current?.getBoundingClientRect().top;
      setSameLine(a === undefined || b === undefined || Math.abs(a - b) <= sameLineTolerancePx);
    };
    judge();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(judge);
    observer.observe(box);
    return () => observer.disconnect();
  }, [box, first, second]);
  return sameLine;
}

/** A card's hotkey and mouse trigger, with a "/" between them while they share a line. */
export function CardTriggers({
  hotkey,
  doubleTap,
  mouseTrigger,
}: {
  hotkey?: string;
  doubleTap: boolean;
  mouseTrigger?: string;
}) {
  const [box, setBox] = useState<HTMLSpanElement | null>(null);
  const keys = useRef<HTMLSpanElement>(null);
  const mouse = useRef<HTMLSpanElement>(null);
  const sameLine = useSameLine(box, keys, mouse);
  if (!hotkey && !mouseTrigger) return null;
  return (
    <span ref={setBox} className="card-triggers">
      {hotkey && (
        <span ref={keys} className="card-triggers__part">
          <HotkeyDisplay hotkey={hotkey} doubleTap={doubleTap} />
          {/* It keeps its room when hidden, so that hiding it cannot move the badges back onto one line. */}
          {mouseTrigger && (
            <span className={`card-triggers__or ty-micro${sameLine ? "" : " is-hidden"}`} aria-hidden="true">
              /
            </span>
          )}
        </span>
      )}
      {mouseTrigger && (
        <span ref={mouse} className="card-triggers__part">
          <MouseTriggerDisplay trigger={mouseTrigger} />
        </span>
      )}
    </span>
  );
}
