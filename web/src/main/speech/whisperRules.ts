import type { WhisperServerVariant, WhisperStatus, WhisperVariant } from "../../runtime/records";

export type ServerPhase = "not_installed" | "downloading" | "installing" | "just_installed" | "installed";

export const whisperModels: { value: WhisperVariant; labelKey: string }[] = [
  { value: "small", labelKey: "whisper.model_small" },
  { value: "medium", labelKey: "whisper.model_medium" },
  { value: "large_v3", labelKey: "whisper.model_large_v3" },
];

export const serverVariants: { value: WhisperServerVariant; labelKey: string }[] = [
  { value: "cpu", labelKey: "whisper.variant_cpu" },
  { value: "open_blas", labelKey: "whisper.variant_openblas" },
  { value: "cuda", labelKey: "whisper.variant_cuda" },
];

export const serverVersion = "v1.8.4";

/** "488 MB", "1.5 GB". */
export function formatModelSize(bytes: number): string {
  return bytes >= 1e9 ? `${(bytes / 1e9).toFixed(1)} GB` : `${Math.round(bytes / 1e6)} MB`;
}

export function percentOf(done: number, total: number): number {
  return total > 0 ? Math.round((done / total) * 100) : 0;
}

/** Where a status from the core puts the panel, and the progress it reports. */
export function phaseOf(status: Partial<WhisperStatus>): {
  phase: "downloading" | "installed" | "not_installed";
  downloaded: number;
  total: number;
} {
  if (status.downloading)
    return {
      phase: "downloading",
      downloaded: status.download_progress_bytes ?? 0,
      total: status.download_total_bytes ?? 0,
    };
  return { phase: status.installed ? "installed" : "not_installed", downloaded: 0, total: 0 };
}
