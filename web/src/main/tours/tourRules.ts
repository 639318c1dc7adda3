import type { CSSProperties } from "react";
import type { Placement, TourStep } from "./tourSteps";

/** The height a card is taken to need when it is placed, before it is drawn. */
const cardHeight = 250;
/** Between the target's edge and the card. */
const cardOffset = 14;
/** The spotlight reaches this far beyond the target. */
export const spotlightMargin = 6;
/** The least room kept between a card and the window's edge. */
const edge = 8;

export interface TargetRect {
  top: number;
  left: number;
  width: number;
  height: number;
}

/** Where the card may go: its side of the target turns when there is no room on it. */
export function effectivePlacement(placement: Placement, rect: TargetRect, windowHeight: number): Placement {
  if (placement !== "top" && placement !== "bottom") return placement;
  const below = windowHeight - (rect.top + rect.height) - cardOffset;
  const above = rect.top - cardOffset;
  const [wanted, other] = placement === "bottom" ? [below, above] : [above, below];
  if (wanted >= cardHeight) return placement;
  if (other >= cardHeight) return placement === "bottom" ? "top" : "bottom";
  return "inside";
}

/** The card's vertical position and the height it may take before it scrolls. */
export function cardStyle(placement: Placement, rect: TargetRect, windowHeight: number): CSSProperties {
  const side = effectivePlacement(placement, rect, windowHeight);
  const bottom = rect.top + rect.height;
  if (side === "bottom") {
    const top = bottom + cardOffset;
    return { top, maxHeight: Math.max(windowHeight - top - edge, 0) };
  }
  if (side === "top") {
    const cardBottom = rect.top - cardOffset;
    return { bottom: windowHeight - cardBottom, maxHeight: Math.max(cardBottom - edge, 0) };
  }
  // Inside: centred on the spotlight where it fits, and never outside the window.
  const from = Math.max(rect.top - spotlightMargin, edge);
  const to = Math.min(rect.top - spotlightMargin + rect.height + 2 * spotlightMargin, windowHeight - edge);
  const centred = from + Math.max(0, (to - from - cardHeight) / 2);
  const top = Math.max(Math.min(centred, windowHeight - cardHeight - edge), edge);
  return { top, maxHeight: windowHeight - 2 * edge };
}

/** The first later step of another section, which the skip button leads to. */
export function nextSectionStep(steps: TourStep[], index: number): number | null {
  const section = steps[index]?.sectionLabel;
  if (!section) return null;
  const found = steps.findIndex(
    (step, at) => at > index && step.sectionLabel && step.sectionLabel !== section,
  );
  return found === -1 ? null : found;
}

/** Short tours show a dot per step; longer ones count. */
export const mostDots = 15;
