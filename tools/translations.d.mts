export function sourceDigest(text: string): string;
export function placeholders(text: string): string[];
export function serialise(
  displayName: string,
  texts: Record<string, { text: string; source: string }>,
): string;
export function fileProblems(english: Record<string, string>, code: string, fileText: string): string[];
