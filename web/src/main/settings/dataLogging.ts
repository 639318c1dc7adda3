import type { SettingsSchema } from "../../runtime/records";
import { clampInt } from "./settingsValues";

export type LoggingSection = SettingsSchema["logging"];

const loggingDefaults: LoggingSection = { enabled: true, max_lines: 2000, debug: false };

/** What a numeric field keeps of the typed text: its digits, at most `length` of them. */
export function typedDigits(text: string, length: number): string {
  return text.replace(/\D/g, "").slice(0, length);
}

/** The length that a left field stands for; an emptied one is the default. */
export function committedMaxLines(text: string): number {
  return clampInt(text, 100, 99999, loggingDefaults.max_lines);
}

/** The whole section with one field changed, as every logging change patches it. */
export function loggingPatch(stored: LoggingSection | undefined, change: Partial<LoggingSection>) {
  return { logging: { ...(stored ?? loggingDefaults), ...change } };
}
