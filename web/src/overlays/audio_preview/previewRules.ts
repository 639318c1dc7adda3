/** What the player is told a take holds: the service's output format wins over the file's name. */
export function takeAudioType(outputFormat: string, fileName: string): string {
  const name = fileName.toLowerCase();
  if (outputFormat.startsWith("pcm_") || outputFormat.startsWith("wav_") || name.endsWith(".wav"))
    return "audio/wav";
  return name.endsWith(".ogg") ? "audio/ogg" : "audio/mpeg";
}

export interface ShownTake {
  index: number;
  file_name: string;
  kept: boolean;
  url?: string;
}

/** The takes to delete when the user is done: those not kept, in the list's order. */
export function discardedIndices(takes: ShownTake[]): number[] {
  return takes.filter((take) => !take.kept).map((take) => take.index);
}
