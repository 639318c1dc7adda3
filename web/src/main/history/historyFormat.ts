import type { ConnectionDefinition, HistoryEntry, ProviderPreset } from "../../runtime/records";

type Translate = (key: string) => string;

const two = (value: number) => String(value).padStart(2, "0");

function timeOfDay(seconds: number): string {
  const when = new Date(seconds * 1000);
  return `${two(when.getHours())}:${two(when.getMinutes())}:${two(when.getSeconds())}`;
}

/** Below a second in whole milliseconds, else in seconds with one decimal. */
function durationText(seconds: number, t: Translate): string {
  return seconds < 1
    ? `${Math.round(seconds * 1000)}${t("label.unit_ms")}`
    : `${seconds.toFixed(1)}${t("label.unit_seconds")}`;
}

/** Time, duration, where the run went and what it cost; a clipboard capture has only its time. */
export function metaLine(entry: HistoryEntry, t: Translate): string {
  const time = timeOfDay(entry.timestamp);
  if (entry.entry_type === "clipboard") return time;
  let line = `${time} · ${durationText(entry.duration, t)}`;
  const connection =
    entry.connection_name && entry.model_id
      ? `${entry.connection_name} (${entry.model_id})`
      : entry.connection_name || entry.model_id;
  if (connection) {
    const mark = entry.is_local === undefined ? "" : `${entry.is_local ? "⌂" : "☁︎"} · `;
    line += ` · ${mark}${connection}`;
  }
  if (entry.total_tokens)
    line += ` · ${entry.prompt_tokens ?? 0}+${entry.completion_tokens ?? 0}=${entry.total_tokens} ${t("label.unit_tok")}`;
  return line;
}

/** How a card joins the cards of the same chain above and below it. */
export function chainLinks(entries: HistoryEntry[], index: number): { fromAbove: boolean; toBelow: boolean } {
  const chain = entries[index]?.chain_id;
  if (!chain) return { fromAbove: false, toBelow: false };
  return {
    fromAbove: entries[index - 1]?.chain_id === chain,
    toBelow: entries[index + 1]?.chain_id === chain,
  };
}

/**
 * Whether a recording can be run again as an instruction: only when the speech connection that would hear it
 * (the one the entry names, else the default one) has a model that takes audio in.
 */
export function canInstruct(
  entry: HistoryEntry,
  defaultSttConnectionId: string | null | undefined,
  connections: ConnectionDefinition[],
  providers: ProviderPreset[],
): boolean {
  const id = entry.rerun_stt_connection_id || defaultSttConnectionId;
  const connection = connections.find((candidate) => candidate.connection_id === id);
  if (!connection) return false;
  const preset = providers.find((candidate) => candidate.provider_id === connection.provider_id);
  return (preset?.model_caps?.[connection.model_id] ?? []).includes("audio");
}
