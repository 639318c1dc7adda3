import { defaultFilenameTemplate } from "./actionRules";

const clean = (text: string) => text.replace(/[^A-Za-z0-9_-]/g, "_");
const pad = (value: number) => String(value).padStart(2, "0");
export const dateStamp = (now: Date) =>
  `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
export const timeStamp = (now: Date) =>
  `${pad(now.getHours())}${pad(now.getMinutes())}${pad(now.getSeconds())}`;

/** How a file of this template would be named now; the core names the real files. */
export function previewFileName(
  template: string,
  values: { name: string; sample: string; maxChars: number; custom: string | null },
  now = new Date(),
): string {
  const replacements: Record<string, string> = {
    "{name}": clean(values.name),
    "{text}": clean(values.sample.slice(0, values.maxChars)),
    "{date}": dateStamp(now),
    "{time}": timeStamp(now),
    "{take}": "1",
    "{seq}": "00001",
    "{custom}": clean((values.custom ?? "").slice(0, 60)),
  };
  const filled = (template.trim() || defaultFilenameTemplate).replace(
    /\{(name|text|date|time|take|seq|custom)\}/g,
    (variable) => replacements[variable] ?? variable,
  );
  return filled.replace(/_{2,}/g, "_").replace(/^_/, "").replace(/_$/, "");
}
