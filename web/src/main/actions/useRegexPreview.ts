import { useEffect, useRef, useState } from "react";
import { ipc } from "../../runtime/ipc";
import { errorText } from "../../runtime/log";

export const previewPauseMs = 150;

/**
 * The live preview of a pattern on a sample: the core runs it once typing pauses. An empty pattern or sample
 * is answered here, without a call; a late answer still replaces what is shown.
 */
export function useRegexPreview(pattern: string, replacement: string, sample: string) {
  const [result, setResult] = useState("");
  const [error, setError] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => {
    clearTimeout(timer.current);
    if (!pattern || !sample) {
      setResult(sample);
      setError(null);
      return;
    }
    timer.current = setTimeout(() => {
      ipc.previewRegexTransform(pattern, replacement, sample).then(
        (answer) => {
          setResult(answer);
          setError(null);
        },
        (failure) => {
          setResult("");
          setError(errorText(failure));
        },
      );
    }, previewPauseMs);
    return () => clearTimeout(timer.current);
  }, [pattern, replacement, sample]);

  return { result, error };
}
