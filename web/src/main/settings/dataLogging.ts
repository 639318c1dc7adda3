import type { SettingsSchema } from "../../runtime/records";
export type LoggingSection = SettingsSchema["logging"];

export const loggingDefaults: LoggingSection = { enabled: true, max_lines: 2000, debug: false };

/** The whole section with one field changed, as every logging change patches it. */
export function loggingPatch(stored: LoggingSection | undefined, change: Partial<LoggingSection>) {
  return { logging: { ...(stored ?? loggingDefaults), ...change } };
}
