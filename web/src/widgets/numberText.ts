/** The range of a number field, and what an emptied field stands for when it is left. */
export interface NumberBounds {
  min: number;
  max: number;
  /** Fractions are allowed; otherwise only whole numbers. */
  decimal?: boolean;
  /** The value of a field left empty; when not given, the field goes back to the value it had. */
  empty?: number | null;
}

const parse = (text: string, decimal: boolean | undefined) =>
  decimal ? Number.parseFloat(text) : Number.parseInt(text, 10);

/**
 * The value that the text being typed stands for, or undefined while it is not one yet: a partial number
 * ("", "-", "1.") or one outside the bounds waits for the field to be left.
 */
export function typedNumber(text: string, bounds: NumberBounds): number | undefined {
  const trimmed = text.trim();
  const complete = bounds.decimal ? /^-?\d+(\.\d+)?$/ : /^-?\d+$/;
  if (!complete.test(trimmed)) return undefined;
  const value = parse(trimmed, bounds.decimal);
  return value >= bounds.min && value <= bounds.max ? value : undefined;
}

/** The value that a left field keeps: the typed number within the bounds, its leading digits, or `previous`. */
export function settledNumber(text: string, bounds: NumberBounds, previous: number | null): number | null {
  const trimmed = text.trim();
  if (!trimmed) return bounds.empty !== undefined ? bounds.empty : previous;
  const value = parse(trimmed, bounds.decimal);
  if (!Number.isFinite(value)) return previous;
  return Math.min(bounds.max, Math.max(bounds.min, value));
}
