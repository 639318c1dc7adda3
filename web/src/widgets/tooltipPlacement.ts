export type TooltipSide = "above" | "below";

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The gap between the element and its tooltip. */
const tooltipGap = 6;

/**
 * Where the tooltip goes: its right edge on the element's, or its left edge on the element's when it would
 * leave the window on the left; on the preferred side unless that leaves the window, then on the other.
 */
export function placeTooltip(
  anchor: Box,
  size: { width: number; height: number },
  viewport: { width: number; height: number },
  preferred: TooltipSide,
): { left: number; top: number; side: TooltipSide } {
  let left = anchor.right - size.width;
  if (left < 0) left = anchor.left;
  const above = anchor.top - tooltipGap - size.height;
  const below = anchor.bottom + tooltipGap;
  let side = preferred;
  if (side === "above" && above < 0) side = "below";
  else if (side === "below" && below + size.height > viewport.height) side = "above";
  return { left, top: side === "above" ? above : below, side };
}
