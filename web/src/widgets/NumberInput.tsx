import { useRef, useState } from "react";
import { AppInput, type AppInputProps } from "./inputs";
import { type NumberBounds, settledNumber, typedNumber } from "./numberText";

export interface NumberInputProps
  extends NumberBounds,
    Omit<AppInputProps, "value" | "onChange" | "type" | "min" | "max"> {
  value: number | null | undefined;
  /**
   * Gets every number typed that already lies within the bounds, and the settled value when the field is
   * left or Enter is pressed; the same value is not handed on twice in a row. A promise answered says
   * when the value is stored.
   */
  onValue: (value: number | null) => unknown;
}

const format = (value: number | null | undefined) =>
  value === null || value === undefined ? "" : String(value);

/**
 * A number field that shows what the user types while saves are on their way, and folds the text into
 * its bounds only once the user is done with it. Every number field of the settings and editors is one.
 */
export function NumberInput({
  value,
  min,
  max,
  decimal,
  empty,
  onValue,
  onFocus,
  onBlur,
  onKeyDown,
  ...rest
}: NumberInputProps) {
  const [typed, setTyped] = useState<string | null>(null);
  const focused = useRef(false);
  const pending = useRef(0);
  const handed = useRef<number | null | undefined>(undefined);
  const bounds = { min, max, decimal, empty };
  const stored = value ?? null;

  const release = () => {
    handed.current = undefined;
    setTyped(null);
  };
  const handOn = (next: number | null) => {
    if (next === (handed.current === undefined ? stored : handed.current)) return;
    handed.current = next;
    const answer = onValue(next);
    if (!(answer instanceof Promise)) return;
    pending.current += 1;
    void answer
      .catch(() => {})
      .finally(() => {
        pending.current -= 1;
        if (pending.current === 0 && !focused.current) release();
      });
  };
  const settle = () => {
    const next = settledNumber(
      typed ?? format(stored),
      bounds,
      handed.current === undefined ? stored : handed.current,
    );
    setTyped(format(next));
    handOn(next);
  };

  return (
    <AppInput
      {...rest}
      type="number"
      min={min}
      max={max}
      step={rest.step ?? (decimal ? "any" : 1)}
      // What the user typed stays until they are done and its save has come back; then the stored value.
      value={typed ?? format(stored)}
      onFocus={(event) => {
        focused.current = true;
        setTyped(format(stored));
        onFocus?.(event);
      }}
      onChange={(event) => {
        setTyped(event.target.value);
        const next = typedNumber(event.target.value, bounds);
        if (next !== undefined) handOn(next);
      }}
      onBlur={(event) => {
        focused.current = false;
        settle();
        if (pending.current === 0) release();
        onBlur?.(event);
      }}
      onKeyDown={(event) => {
        if (event.key === "Enter") settle();
        onKeyDown?.(event);
      }}
    />
  );
}
