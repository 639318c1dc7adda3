import type { AppSection, OpacityMode, SettingsPatch, SettingsSchema } from "../../runtime/records";

export type AppearanceSection = "main" | "chat" | "pl" | "result" | "recording";
export type OverlayPrefix =
  "chat_overlay" | "prompt_library_overlay" | "result_overlay" | "recording_overlay";
const overlayPrefixes: Record<Exclude<AppearanceSection, "main">, OverlayPrefix> = {
  chat: "chat_overlay",
  pl: "prompt_library_overlay",
  result: "result_overlay",
  recording: "recording_overlay",
};
export type ColorSlot = "bg" | "text" | "box" | "g1" | "g2";

export const fallbackColor = "#1e2026";
const appColorField = {
  bg: "ui_color",
  text: "ui_text_color",
  box: "ui_box_color",
  g1: "ui_gradient_color_1",
  g2: "ui_gradient_color_2",
} as const;
const overlayColorSuffix = { bg: "bg_color", text: "text_color", box: "box_color" } as const;

/** One window's look as the controls show it. */
export interface Look {
  scale: number;
  opacity: number;
  opacityFull: number;
  mode: OpacityMode;
  /** The window's own colours; null where an overlay inherits the main window's. */
  colors: Partial<Record<ColorSlot, string | null>>;
}

type Fields = Record<string, unknown>;

export function lookOf(settings: SettingsSchema, section: AppearanceSection): Look {
  if (section === "main") {
    const app = settings.app;
    return {
      scale: app.ui_scale ?? 1.4,
      opacity: app.ui_opacity ?? 1,
      opacityFull: app.ui_opacity_full ?? 1,
      mode: app.ui_opacity_mode ?? "background",
      colors: {
        bg: app.ui_color,
        text: app.ui_text_color,
        box: app.ui_box_color,
        g1: app.ui_gradient_color_1,
        g2: app.ui_gradient_color_2,
      },
    };
  }
  const prefix = overlayPrefixes[section];
  const fields = settings as unknown as Fields;
  const field = <T>(suffix: string, fallback: T) =>
    (fields[`${prefix}_${suffix}`] as T | undefined) ?? fallback;
  return {
    scale: field("scale", 1.4),
    opacity: field("opacity", 1),
    opacityFull: field("opacity_full", 1),
    mode: field<OpacityMode>("opacity_mode", "background"),
    colors: { bg: field("bg_color", null), text: field("text_color", null), box: field("box_color", null) },
  };
}

/** The patch of one value of a section: the app section is sent whole, an overlay field alone. */
export function lookPatch(
  settings: SettingsSchema,
  section: AppearanceSection,
  change: Partial<Omit<Look, "colors">>,
): SettingsPatch {
  const names = {
    scale: "scale",
    opacity: "opacity",
    opacityFull: "opacity_full",
    mode: "opacity_mode",
  } as const;
  if (section === "main") {
    const app: AppSection = { ...settings.app };
    if (change.scale !== undefined) app.ui_scale = change.scale;
    if (change.opacity !== undefined) app.ui_opacity = change.opacity;
    if (change.opacityFull !== undefined) app.ui_opacity_full = change.opacityFull;
    if (change.mode !== undefined) app.ui_opacity_mode = change.mode;
    return { app };
  }
  const patch: Fields = {};
  for (const [key, value] of Object.entries(change))
    patch[`${overlayPrefixes[section]}_${names[key as keyof typeof names]}`] = value;
  return patch as SettingsPatch;
}

export function colorPatch(
  settings: SettingsSchema,
  section: AppearanceSection,
  slot: ColorSlot,
  color: string | null,
): SettingsPatch {
  if (section === "main") return { app: { ...settings.app, [appColorField[slot]]: color } };
  if (slot === "g1" || slot === "g2") return {};
  return { [`${overlayPrefixes[section]}_${overlayColorSuffix[slot]}`]: color } as SettingsPatch;
}

export function clearedColorsPatch(section: Exclude<AppearanceSection, "main">): SettingsPatch {
  const prefix = overlayPrefixes[section];
  return {
    [`${prefix}_bg_color`]: null,
    [`${prefix}_text_color`]: null,
    [`${prefix}_box_color`]: null,
  } as SettingsPatch;
}

/** The section's look for every window: the overlays inherit the main window's colours, or take the source's. */
export function applyToAllPatch(settings: SettingsSchema, section: AppearanceSection): SettingsPatch {
  const source = lookOf(settings, section);
  const patch: Fields = {};
  for (const prefix of Object.values(overlayPrefixes)) {
    patch[`${prefix}_scale`] = source.scale;
    patch[`${prefix}_opacity`] = source.opacity;
    patch[`${prefix}_opacity_full`] = source.opacityFull;
    patch[`${prefix}_opacity_mode`] = source.mode;
    for (const slot of ["bg", "text", "box"] as const)
      patch[`${prefix}_${overlayColorSuffix[slot]}`] =
        section === "main" ? null : (source.colors[slot] ?? null);
  }
  if (section !== "main") {
    const effective = (slot: "bg" | "text" | "box") =>
      source.colors[slot] ?? settings.app[appColorField[slot]];
    patch.app = {
      ...settings.app,
      ui_scale: source.scale,
      ui_opacity: source.opacity,
      ui_opacity_full: source.opacityFull,
      ui_opacity_mode: source.mode,
      ui_color: effective("bg"),
      ui_text_color: effective("text"),
      ui_box_color: effective("box"),
    };
  }
  return patch as SettingsPatch;
}

/** Every appearance field back to the defaults the core answers. */
export function resetPatch(settings: SettingsSchema, defaults: Partial<SettingsSchema>): SettingsPatch {
  const app = defaults.app;
  const defaultFields = defaults as Fields;
  const patch: Fields = {
    app: {
      ...settings.app,
      ui_scale: app?.ui_scale ?? 1.4,
      ui_opacity: app?.ui_opacity ?? 1,
      ui_opacity_full: app?.ui_opacity_full ?? 1,
      ui_opacity_mode: app?.ui_opacity_mode ?? "background",
      ui_color: app?.ui_color,
      ui_text_color: app?.ui_text_color,
      ui_box_color: app?.ui_box_color,
      ui_gradient_color_1: app?.ui_gradient_color_1,
      ui_gradient_color_2: app?.ui_gradient_color_2,
      auto_resize: app?.auto_resize ?? true,
    },
    prompt_library_overlay_show_edit_delete: defaults.prompt_library_overlay_show_edit_delete ?? null,
  };
  for (const prefix of Object.values(overlayPrefixes)) {
    for (const suffix of ["scale", "opacity", "opacity_full", "opacity_mode"])
      patch[`${prefix}_${suffix}`] = defaultFields[`${prefix}_${suffix}`] ?? null;
    for (const suffix of Object.values(overlayColorSuffix)) patch[`${prefix}_${suffix}`] = null;
  }
  return patch as SettingsPatch;
}

/** The transparency shown for an opacity, and the slider's end in each mode. */
export const transparencyMax = (mode: OpacityMode) => (mode === "full" ? 90 : 100);
export function shownTransparency(look: Look): number {
  const opacity = look.mode === "full" ? look.opacityFull : look.opacity;
  return Math.min(Math.round((1 - opacity) * 100), transparencyMax(look.mode));
}

const hex = (value: number) =>
  Math.max(0, Math.min(255, Math.round(value)))
    .toString(16)
    .padStart(2, "0");

/** A point of the spectrum slider: greys up to 250, then the hues at full saturation. */
export function positionToColor(position: number): string {
  if (position <= 250) {
    const grey = hex((position / 250) * 255);
    return `#${grey}${grey}${grey}`;
  }
  const hue = ((position - 251) / 749) * 360;
  const chroma = 1; // saturation 100 %, lightness 50 %
  const x = chroma * (1 - Math.abs(((hue / 60) % 2) - 1));
  const [r, g, b] =
    hue < 60
      ? [chroma, x, 0]
      : hue < 120
        ? [x, chroma, 0]
        : hue < 180
          ? [0, chroma, x]
          : hue < 240
            ? [0, x, chroma]
            : hue < 300
              ? [x, 0, chroma]
              : [chroma, 0, x];
  return `#${hex(r * 255)}${hex(g * 255)}${hex(b * 255)}`;
}

/** Where a colour sits on the spectrum slider: a grey by its brightness, any other by its hue. */
export function colorToPosition(color: string | null | undefined): number {
  if (!color || color.length < 7) return 30;
  const [r, g, b] = [1, 3, 5].map((at) => Number.parseInt(color.slice(at, at + 2), 16)) as [
    number,
    number,
    number,
  ];
  if (Math.abs(r - g) <= 15 && Math.abs(g - b) <= 15 && Math.abs(r - b) <= 15)
    return Math.round(((r + g + b) / 3 / 255) * 250);
  const max = Math.max(r, g, b);
  const d = max - Math.min(r, g, b);
  const hue =
    max === r ? (((g - b) / d + 6) % 6) * 60 : max === g ? ((b - r) / d + 2) * 60 : ((r - g) / d + 4) * 60;
  return Math.round(251 + (hue / 360) * 749);
}

/** A typed colour: "#" in front where missing, six hex digits, lower case; null for anything else. */
export function parsedHex(text: string): string | null {
  const trimmed = text.trim();
  const withHash = trimmed.startsWith("#") ? trimmed : `#${trimmed}`;
  return /^#[0-9a-fA-F]{6}$/.test(withHash) ? withHash.toLowerCase() : null;
}
