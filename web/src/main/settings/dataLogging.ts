import type { SettingsSchema } from "../../runtime/records";

export type LoggingSection = SettingsSchema["logging"];

export const loggingDefaults: LoggingSection = { enabled: true, max_lines: 2000, debug: false };
const fewestLines = 100;
const mostLines = 99999;

/** What the typed text keeps: at most five digits, nothing else. */
export function typedMaxLines(text: string): string {
  return text.replace(/\D/g, "").slice(0, 5);
}

/** The length that a left field stands for; an emptied one is the default. */
export function committedMaxLines(text: string): number {
  const parsed = Number.parseInt(text, 10);
  if (!Number.isFinite(parsed)) return loggingDefaults.max_lines;
  return Math.min(mostLines, Math.max(fewestLines, parsed));
}

/** The whole section with one field changed, as every logging change patches it. */
export function loggingPatch(stored: LoggingSection | undefined, change: Partial<LoggingSection>) {
  return { logging: { ...(stored ?? loggingDefaults), ...change } };
}
