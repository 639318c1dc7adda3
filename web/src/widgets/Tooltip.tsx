import { type ReactNode, useEffect, useId, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { placeTooltip, type TooltipSide } from "./tooltipPlacement";

/** How long the pointer rests on an element before its tooltip shows. */
const tooltipDelayMs = 1000;

export interface TooltipProps {
  content: ReactNode;
  side?: TooltipSide;
  children: ReactNode;
  className?: string;
}

type Phase = { kind: "hidden" } | { kind: "measuring" } | { kind: "shown"; left: number; top: number };

export function Tooltip({ content, side = "above", children, className }: TooltipProps) {
  const wrapper = useRef<HTMLSpanElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const [phase, setPhase] = useState<Phase>({ kind: "hidden" });
  const id = useId();

  const arm = () => {
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setPhase({ kind: "measuring" }), tooltipDelayMs);
  };
  const disarm = () => {
    clearTimeout(timer.current);
    setPhase({ kind: "hidden" });
  };
  useEffect(() => () => clearTimeout(timer.current), []);

  useLayoutEffect(() => {
    if (phase.kind !== "measuring" || !wrapper.current || !box.current) return;
    const place = placeTooltip(
      wrapper.current.getBoundingClientRect(),
      { width: box.current.offsetWidth, height: box.current.offsetHeight },
      { width: window.innerWidth, height: window.innerHeight },
      side,
    );
    setPhase({ kind: "shown", left: place.left, top: place.top });
  }, [phase, side]);

  const open = phase.kind !== "hidden";
  return (
    // biome-ignore lint/a11y/noStaticElementInteractions: the wrapper only notices the pointer and the focus of what it wraps
    <span
      ref={wrapper}
      className={`tooltip-anchor${className ? ` ${className}` : ""}`}
      onPointerEnter={arm}
      onPointerLeave={disarm}
      onFocus={arm}
      onBlur={disarm}
      aria-describedby={open ? id : undefined}
    >
      {children}
      {open &&
        createPortal(
          <div
            ref={box}
            id={id}
            role="tooltip"
            className={`tooltip${phase.kind === "shown" ? " is-visible" : ""}`}
            style={phase.kind === "shown" ? { left: phase.left, top: phase.top } : { left: 0, top: 0 }}
          >
            {typeof content === "string" ? <span className="ty-small">{content}</span> : content}
          </div>,
          document.body,
        )}
    </span>
  );
}
