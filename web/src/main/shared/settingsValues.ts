/** A chat display needs more time to read than a popup: very short durations grow to 10 seconds. */
export function displayTypePatch(type: "popup" | "chat" | "sidebar_chat", durationSecs: number | undefined) {
  return readableDuration(type, durationSecs ?? 20)
    ? { promptbar_overlay_display_type: type, promptbar_overlay_duration_secs: 10 }
    : { promptbar_overlay_display_type: type };
}

/** Whether a display type needs the duration raised to 10 seconds (see `displayTypePatch`). */
export function readableDuration(type: "popup" | "chat" | "sidebar_chat", durationSecs: number): boolean {
  return type !== "popup" && durationSecs >= 1 && durationSecs <= 9;
}
