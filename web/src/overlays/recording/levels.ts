export const levelCount = 100;

export type RecordingState = "recording" | "paused" | "stopping" | "processing";

/** "1:05" for 65 seconds; warns from one minute on. */
export function countdownLabel(remaining: number): { text: string; warning: boolean } {
  const seconds = Math.max(0, Math.floor(remaining));
  return {
    text: `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`,
    warning: seconds <= 60,
  };
}

export interface Bar {
  x: number;
  y: number;
  width: number;
  height: number;
  color: string;
}

/** The level display: one bar per value, oldest on the left, centred on the middle line. */
export function levelBars(levels: number[], state: RecordingState, width: number, height: number): Bar[] {
  const barWidth = width / levelCount;
  const middle = height / 2;
  const dimmed = state !== "recording";
  const rgb = dimmed ? "140, 140, 160" : "59, 130, 246";
  return levels.map((level, index) => {
    const half = level * middle * 0.85;
    const alpha = (0.3 + 0.7 * level) * (dimmed ? 0.4 : 1);
    return {
      x: index * barWidth,
      y: middle - half,
      width: barWidth - 0.5,
      height: half * 2,
      color: `rgba(${rgb}, ${alpha})`,
    };
  });
}
