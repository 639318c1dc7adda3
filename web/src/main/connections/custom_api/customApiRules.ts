import type { CustomApiConfig, CustomApiStep } from "../../../runtime/records";

export const maxSteps = 10;
export const maxParts = 20;
export const methods: CustomApiStep["method"][] = ["GET", "POST", "PUT", "PATCH", "DELETE"];

export type Variable = CustomApiConfig["variables"][number];
export type Extraction = CustomApiStep["extract"][number];
export type Part = NonNullable<CustomApiStep["multipart_parts"]>[number];
export type Loop = NonNullable<CustomApiStep["loop_config"]>;
export type ShownAuth = "none" | "bearer" | "basic" | "api_key_header" | "api_key_query";
export type ShownBody = "application/json" | "multipart/form-data" | "text/plain";

/** What a connection without a configuration starts from. */
export const emptyCustomApiConfig: CustomApiConfig = {
  version: 1,
  variables: [],
  steps: [],
  result_from: "",
};

/** `title` is the step title text holding "{0}" where the number goes. */
export function stepTitle(title: string, number: number | null): string {
  return number === null ? title.replaceAll("{0}", "").trim() : title.replaceAll("{0}", String(number));
}

export function newStep(title: string, count: number): CustomApiStep {
  return {
    name: stepTitle(title, count + 1),
    method: "POST",
    url: "",
    auth: null,
    headers: [{ key: "Content-Type", value: "application/json" }],
    body: "",
    body_content_type: "application/json",
    extract: [],
    stream_path: null,
    on_error: "stop",
  };
}

export const newVariable = (): Variable => ({
  name: "",
  source: "config",
  default_value: "",
  description: null,
});
export const newExtraction = (): Extraction => ({ variable_name: "", source: "body", path: "" });
const newPart = (): Part => ({ name: "", value: "", part_type: "text" });
export const newLoop = (): Loop => ({ max_iterations: 10, result_mode: "last" });

export function shownAuthType(auth: CustomApiStep["auth"]): ShownAuth {
  const type = auth?.auth_type;
  if (type === "bearer" || type === "basic" || type === "none") return type;
  if (type && typeof type === "object") {
    if ("api_key_header" in type) return "api_key_header";
    if ("api_key_query" in type) return "api_key_query";
  }
  return "none";
}

export function shownAuthName(auth: CustomApiStep["auth"]): string {
  const type = auth?.auth_type;
  if (!type || typeof type !== "object") return "";
  if ("api_key_header" in type) return type.api_key_header.header_name ?? "";
  if ("api_key_query" in type) return type.api_key_query.param_name ?? "";
  return "";
}

export function authFor(type: ShownAuth, credential: string, name: string): CustomApiStep["auth"] {
  switch (type) {
    case "none":
      return null;
    case "bearer":
    case "basic":
      return { auth_type: type, credential };
    case "api_key_header":
      return { auth_type: { api_key_header: { header_name: name || "X-API-Key" } }, credential };
    case "api_key_query":
      return { auth_type: { api_key_query: { param_name: name || "api_key" } }, credential };
  }
}

export function shownBodyType(contentType: string | null | undefined): ShownBody {
  if (contentType?.includes("multipart/form-data")) return "multipart/form-data";
  if (!contentType || contentType.includes("application/json")) return "application/json";
  return "text/plain";
}

export function withBodyType(step: CustomApiStep, type: ShownBody): CustomApiStep {
  if (type === "multipart/form-data")
    return { ...step, body_content_type: type, multipart_parts: step.multipart_parts ?? [] };
  const { multipart_parts: _parts, ...rest } = step;
  return { ...rest, body_content_type: type };
}

/** Sets an optional field, leaving it out when the value is empty. */
export function withOptional<T extends object, K extends keyof T>(
  record: T,
  key: K,
  value: T[K] | undefined,
): T {
  const next = { ...record };
  if (value === undefined || value === "") delete next[key];
  else next[key] = value;
  return next;
}

export function replaced<T>(list: readonly T[], index: number, item: T): T[] {
  return list.map((current, at) => (at === index ? item : current));
}

export function removed<T>(list: readonly T[], index: number): T[] {
  return list.filter((_, at) => at !== index);
}

/** Swaps an entry with its neighbour; a move past either end leaves the list as it is. */
export function moved<T>(list: readonly T[], index: number, by: -1 | 1): T[] {
  const other = index + by;
  if (index < 0 || index >= list.length || other < 0 || other >= list.length) return [...list];
  const next = [...list];
  [next[index], next[other]] = [next[other] as T, next[index] as T];
  return next;
}

export function withStepAdded(config: CustomApiConfig, title: string): CustomApiConfig {
  if (config.steps.length >= maxSteps) return config;
  return { ...config, steps: [...config.steps, newStep(title, config.steps.length)] };
}

export function withPartAdded(step: CustomApiStep): CustomApiStep {
  const parts = step.multipart_parts ?? [];
  return parts.length >= maxParts ? step : { ...step, multipart_parts: [...parts, newPart()] };
}

export interface TestVariable {
  key: string;
  value: string;
}

/** Rows with a blank name are left out; names are trimmed, values kept as typed, a later row wins. */
export function testVariableObject(rows: readonly TestVariable[]): Record<string, string> {
  const result: Record<string, string> = {};
  for (const row of rows) {
    const key = row.key.trim();
    if (key) result[key] = row.value;
  }
  return result;
}

export function importFormat(fileName: string): "json" | "yaml" {
  return fileName.toLowerCase().endsWith(".json") ? "json" : "yaml";
}
