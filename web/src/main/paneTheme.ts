import type { CSSProperties } from "react";
import type { AppSection } from "../runtime/records";

/** A colour setting counts once it holds "#" and three pairs of hexadecimal digits. */
function rgbOf(color: string | null | undefined): string | null {
  if (!color || color.length < 7) return null;
  const parts = [1, 3, 5].map((at) => Number.parseInt(color.slice(at, at + 2), 16));
  return parts.some(Number.isNaN) ? null : parts.join(", ");
}

type Style = CSSProperties & Record<`--${string}`, string>;

/** The main pane's look from the appearance settings, laid over the design's tokens. */
export function paneTheme(app: Partial<AppSection> | undefined): Style {
  const mode = app?.ui_opacity_mode ?? "background";
  const opacity = mode === "full" ? (app?.ui_opacity_full ?? 1) : (app?.ui_opacity ?? 1);
  const opaque = opacity >= 1;
  const solid = mode === "full" || opaque;
  const style: Style = {};

  const background = rgbOf(app?.ui_color);
  if (background) style.background = solid ? `rgb(${background})` : `rgba(${background}, ${opacity})`;
  else style.background = solid ? "var(--bg-color)" : `rgba(var(--bg-rgb), ${opacity})`;
  style.backdropFilter = solid ? "none" : `blur(${10 + 15 * opacity}px)`;
  if (mode === "full" && !opaque) style.opacity = opacity;

  const text = rgbOf(app?.ui_text_color);
  if (text) {
    style["--text-primary"] = `rgb(${text})`;
    style["--text-secondary"] = `rgba(${text}, 0.65)`;
    style["--text-tertiary"] = `rgba(${text}, 0.45)`;
  }
  const from = rgbOf(app?.ui_gradient_color_1);
  const to = rgbOf(app?.ui_gradient_color_2);
  if (from || to) {
    const start = from ? `rgb(${from})` : "var(--text-primary)";
    const end = to ? `rgb(${to})` : "var(--accent-primary)";
    style["--gradient-text-title"] = `linear-gradient(135deg, ${start} 0%, ${end} 35%)`;
    style["--gradient-text-accent"] = `linear-gradient(135deg, ${start} 0%, ${end} 100%)`;
  }
  const box = rgbOf(app?.ui_box_color);
  if (box) style["--input-bg"] = `rgb(${box})`;
  return style;
}
