import type { MouseEvent } from "react";
import { currentWindow, type ResizeDirection } from "../../runtime/shell";

const handles: { direction: ResizeDirection; className: string }[] = [
  { direction: "North", className: "n" },
  { direction: "South", className: "s" },
  { direction: "East", className: "e" },
  { direction: "West", className: "w" },
  { direction: "NorthEast", className: "ne" },
  { direction: "NorthWest", className: "nw" },
  { direction: "SouthEast", className: "se" },
  { direction: "SouthWest", className: "sw" },
];

/** Invisible edges and corners that resize the window. */
export function OverlayResizeHandles() {
  const start = (direction: ResizeDirection) => (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    currentWindow()
      .startResizeDragging(direction)
      .catch(() => {});
  };
  return (
    <>
      {handles.map(({ direction, className }) => (
        <div
          key={direction}
          className={`overlay-resize overlay-resize-${className}`}
          onMouseDown={start(direction)}
          aria-hidden="true"
        />
      ))}
    </>
  );
}
