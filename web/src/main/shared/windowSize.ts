import type { ActionDefinition } from "../../runtime/records";

/** The main window's logical width before scaling; its height follows what it shows. */
const baseWidth = 540;
const splashHeight = 200;
const wizardHeight = 600;
const settingsHeight = 580;
const settingsMaxHeight = 800;
const titleBarHeight = 27;
const promptZoneHeight = 101;
const homeChromeHeight = 93;
const actionRowHeight = 50;
const shownActionRows = 5;
const homeMaxHeight = 500;
const tourMinHeight = 700;

/** Whole logical pixels, halves up. */
export const scaled = (size: number, scale: number) => Math.round(size * scale);

export const splashSize = (scale: number) => ({
  width: scaled(baseWidth, scale),
  height: scaled(splashHeight, scale),
});

export interface SizingInput {
  scale: number;
  previousScale: number | null;
  wizardShown: boolean;
  settingsShown: boolean;
  tourShown: boolean;
  visibleActionCount: number;
  settingsContentHeight: number;
}

/** The window's size for what it shows. */
export function windowSize(input: SizingInput): { width: number; height: number } {
  const { scale } = input;
  const width = scaled(baseWidth, scale);
  if (input.wizardShown) return { width, height: scaled(wizardHeight, scale) };
  if (input.settingsShown) {
    // A reported height was measured at the old scale, so a new scale waits for the next report.
    const measured = input.settingsContentHeight > 0 && input.previousScale === scale;
    const height = measured
      ? Math.min(settingsMaxHeight * scale, (input.settingsContentHeight + titleBarHeight) * scale)
      : settingsHeight * scale;
    return { width, height: Math.round(height) };
  }
  const rows = Math.min(input.visibleActionCount, shownActionRows);
  let base = Math.min(
    titleBarHeight + promptZoneHeight + homeChromeHeight + actionRowHeight * rows,
    homeMaxHeight,
  );
  if (input.tourShown) base = Math.max(base, tourMinHeight);
  return { width, height: scaled(base, scale) };
}

/** Enabled actions that are not hidden, one per id: at the place of its first occurrence, as its last record. */
export function visibleActions(actions: ActionDefinition[]): ActionDefinition[] {
  const byId = new Map<string, ActionDefinition>();
  for (const action of actions) if (action.enabled && !action.hidden) byId.set(action.id, action);
  return [...byId.values()];
}
