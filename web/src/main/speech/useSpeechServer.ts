import { useCallback, useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { events } from "../../runtime/bridge";
import { ipc } from "../../runtime/ipc";
import { errorText, logError } from "../../runtime/log";
import { pendingServerVariant } from "../../runtime/pendingServerVariant";
import type { WhisperServerVariant, WhisperStatus, WhisperVariant } from "../../runtime/records";
import { phaseOf, type ServerPhase } from "./whisperRules";

export interface GpuInfo {
  gpu_name: string | null;
  recommended_variant: WhisperServerVariant;
}

/**
 * The local speech server as the panel drives it. While the panel's own steps run, the statuses that arrive
 * are kept but do not move the phase, so that the steps decide what shows until they end.
 */
export function useSpeechServer(onInstallComplete?: () => void) {
  const { refreshData } = useApp();
  const [phase, setPhase] = useState<ServerPhase>("not_installed");
  const [status, setStatus] = useState<WhisperStatus | null>(null);
  const [model, setModel] = useState<WhisperVariant>("large_v3");
  const [variant, setVariant] = useState<WhisperServerVariant>("cpu");
  const [gpu, setGpu] = useState<GpuInfo | null>(null);
  const [progress, setProgress] = useState({ downloaded: 0, total: 0 });
  const [error, setError] = useState<string | null>(null);
  const [switching, setSwitching] = useState(false);
  const [newConnection, setNewConnection] = useState<string | null>(null);
  const hold = useRef(false);

  const apply = useCallback((next: WhisperStatus) => {
    setStatus(next);
    if (hold.current) return;
    const { phase: shown, downloaded, total } = phaseOf(next);
    setPhase(shown);
    if (shown === "downloading") setProgress({ downloaded, total });
    if (shown === "installed" && next.model_variant) setModel(next.model_variant);
  }, []);
  const reread = useCallback(() => ipc.whisperGetStatus().then(apply), [apply]);

  useEffect(() => {
    reread().catch((failure) => logError("Failed to get whisper status", failure));
    ipc.whisperDetectGpu().then(
      (answer) => {
        setGpu(answer);
        setVariant(answer.recommended_variant);
      },
      (failure) => logError("Failed to detect GPU", failure),
    );
    const stops = [
      events.listen("whisper-download-progress", (payload) => {
        setProgress({ downloaded: payload.downloaded_bytes, total: payload.total_bytes });
        setPhase((current) => (current === "not_installed" ? "downloading" : current));
      }),
      events.listen("whisper-status", apply),
    ];
    return () => {
      for (const stop of stops)
        stop.then(
          (unlisten) => unlisten(),
          () => {},
        );
    };
  }, [apply, reread]);

  /**
   * Fetches the model and completes the install. Where the main window's store took the variant first, its
   * install is waited for, so that a failure there shows here too.
   */
  const downloadAndComplete = async (): Promise<string | null> => {
    await ipc.whisperDownloadModel(model);
    setPhase("installing");
    if (pendingServerVariant.take() === null) {
      await pendingServerVariant.backgroundInstall();
      return null;
    }
    const { connection_id } = await ipc.whisperInstallComplete(variant);
    return connection_id;
  };

  const failed = async (logText: string, failure: unknown) => {
    hold.current = false;
    pendingServerVariant.take();
    setError(errorText(failure));
    logError(logText, failure);
    await reread().catch(() => setPhase("not_installed"));
  };

  const install = async () => {
    setError(null);
    hold.current = true;
    setPhase("downloading");
    pendingServerVariant.set(variant);
    try {
      const id = await downloadAndComplete();
      setNewConnection(id);
      await refreshData();
      hold.current = false;
      setPhase("just_installed");
    } catch (failure) {
      await failed("Whisper install failed", failure);
    }
  };

  const switchModel = async () => {
    setError(null);
    setSwitching(false);
    hold.current = true;
    setPhase("downloading");
    pendingServerVariant.set(variant);
    try {
      if (status?.model_variant && status.model_variant !== model) await ipc.whisperDeleteModel();
      await downloadAndComplete();
      hold.current = false;
      setPhase("installed");
      await refreshData();
    } catch (failure) {
      await failed("Whisper switch model failed", failure);
    }
  };

  const cancelDownload = async () => {
    pendingServerVariant.take();
    try {
      await ipc.whisperCancelDownload();
    } catch (failure) {
      logError("Failed to cancel whisper download", failure);
    }
    setPhase("not_installed");
  };

  const answerDefault = async (makeDefault: boolean) => {
    if (makeDefault && newConnection)
      try {
        await ipc.setRoutingDefault("stt", newConnection);
        await refreshData();
      } catch (failure) {
        logError("Failed to set STT default", failure);
      }
    setPhase("installed");
    await reread().catch(() => {});
    onInstallComplete?.();
  };

  /** A step of the installed phase: its failure shows in the panel and the status is read again after it. */
  const step = (logText: string, run: () => Promise<unknown>) => async () => {
    setError(null);
    try {
      await run();
      await reread();
    } catch (failure) {
      setError(errorText(failure));
      logError(logText, failure);
    }
  };

  const toggleServer = step("Failed to toggle whisper server", () =>
    status?.server_running ? ipc.whisperStopServer() : ipc.whisperStartServer(),
  );
  const repair = step("Whisper repair connection failed", async () => {
    await ipc.whisperInstallComplete(status?.server_variant ?? variant);
    await refreshData();
  });
  const uninstall = async () => {
    setError(null);
    pendingServerVariant.take();
    try {
      await ipc.whisperDeleteModel();
      setPhase("not_installed");
      setStatus(null);
      setSwitching(false);
      await refreshData();
    } catch (failure) {
      setError(errorText(failure));
      logError("Failed to delete whisper model", failure);
    }
  };

  return {
    phase,
    status,
    model,
    setModel,
    variant,
    setVariant,
    gpu,
    progress,
    error,
    switching,
    setSwitching,
    install,
    switchModel,
    cancelDownload,
    answerDefault,
    toggleServer,
    repair,
    uninstall,
  };
}
