/** Writes a failure that the user need not see to the console, as one line: the tag, ": " and the message. */
export function logError(tag: string, error: unknown): void {
  console.error(`${tag}: ${errorText(error)}`);
}

/** The text of a failure: the core rejects with plain strings, scripts throw errors. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  try {
    return JSON.stringify(error) ?? String(error);
  } catch {
    return String(error);
  }
}
