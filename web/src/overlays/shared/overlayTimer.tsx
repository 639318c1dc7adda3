import { useEffect, useRef, useState } from "react";

/**
 * Counts a shown overlay down to its dismissal. A new `refreshSignal` or duration starts it afresh; a pause
 * holds it for good and tells the core to drop its own timer too.
 */
export function useOverlayTimer(
  durationSecs: number,
  onDismiss: () => void,
  cancelBackendTimer: () => void,
  refreshSignal: number,
) {
  const [remaining, setRemaining] = useState(0);
  const [paused, setPaused] = useState(false);
  const [animationKey, setAnimationKey] = useState(0);
  const pausedNow = useRef(false);
  const dismiss = useRef(onDismiss);
  dismiss.current = onDismiss;

  useEffect(() => {
    pausedNow.current = false;
    setPaused(false);
    if (durationSecs <= 0) {
      setRemaining(0);
      return;
    }
    setRemaining(durationSecs);
    setAnimationKey((key) => key + 1);
    let left = durationSecs;
    const interval = setInterval(() => {
      if (pausedNow.current) return;
      if (left <= 1) {
        clearInterval(interval);
        left = 0;
        setRemaining(0);
        dismiss.current();
        return;
      }
      left -= 1;
      setRemaining(left);
    }, 1000);
    return () => clearInterval(interval);
  }, [durationSecs, refreshSignal]);

  const pause = () => {
    if (pausedNow.current) return;
    pausedNow.current = true;
    setPaused(true);
    cancelBackendTimer();
  };
  return { remaining, paused, pause, animationKey, durationSecs };
}

export function OverlayTimerDisplay({
  durationSecs,
  animationKey,
  paused,
  direction,
  timerStyle,
  remaining,
  secondsLabel = "s",
}: {
  durationSecs: number;
  animationKey: number;
  paused: boolean;
  direction: "shrink" | "grow";
  timerStyle: string;
  remaining: number;
  secondsLabel?: string;
}) {
  if (durationSecs <= 0 || paused) return null;
  if (timerStyle === "countdown")
    return (
      <span className="overlay-countdown-text">
        {remaining}
        {secondsLabel}
      </span>
    );
  return (
    <span className="overlay-timer-track" key={animationKey}>
      <span
        className={`overlay-timer-fill overlay-timer-${direction}`}
        style={{ animationDuration: `${durationSecs}s` }}
      />
    </span>
  );
}
