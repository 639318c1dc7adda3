import type { OverlayAppearance } from "../../runtime/events";
import { currentWindow } from "../../runtime/shell";

export interface AppearanceOptions {
  /** The page's outer visual element, which takes the opacity. */
  opacityTarget?: HTMLElement | null;
  /** The variables that take the box colour. */
  boxColorVars?: string[];
  /** How much of the opacity the background keeps in background mode. */
  bgOpacityCoefficient?: number;
}

/** "#0d1219" as "13, 18, 25"; nothing for a text that is not a colour of six hex digits. */
function rgbTriple(color: string): string | null {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(color);
  if (!match) return null;
  return match
    .slice(1)
    .map((hex) => Number.parseInt(hex, 16))
    .join(", ");
}

/** Applies the look that an overlay's show event carries: zoom, colours and opacity. */
export async function applyOverlayAppearance(
  look: OverlayAppearance,
  { opacityTarget, boxColorVars = ["--glass-border"], bgOpacityCoefficient = 0.92 }: AppearanceOptions = {},
): Promise<void> {
  const zoom = look.scale ?? look.popup_scale;
  if (zoom)
    await currentWindow()
      .setZoom(zoom)
      .catch(() => {});
  const root = document.documentElement.style;
  const rgb = look.bg_color ? rgbTriple(look.bg_color) : null;
  if (look.bg_color && rgb) {
    root.setProperty("--bg-rgb", rgb);
    root.setProperty("--bg-color", look.bg_color);
    document.body.style.background = `rgb(${rgb})`;
  }
  if (look.text_color) root.setProperty("--text-primary", look.text_color);
  if (look.box_color) for (const name of boxColorVars) root.setProperty(name, look.box_color);
  if (!opacityTarget) return;
  const target = opacityTarget.style;
  target.backdropFilter = "";
  if (look.opacity !== undefined && look.opacity < 1) {
    if (look.opacity_mode === "full") {
      target.opacity = String(look.opacity);
      target.background = "";
    } else {
      target.opacity = "";
      target.background = `rgba(var(--bg-rgb), ${bgOpacityCoefficient * look.opacity})`;
    }
  } else {
    target.opacity = "";
    target.background = "rgb(var(--bg-rgb))";
  }
}
