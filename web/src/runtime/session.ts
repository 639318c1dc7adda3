import { events, type Unlisten, windowEvents } from "./bridge";
import type { ActionErrorPayload, ChainStepPayload, EventPayloads, StartRecordingPayload } from "./events";
import { ipc } from "./ipc";
import { errorText, logError } from "./log";
import { pendingServerVariant } from "./pendingServerVariant";
import type { SettingsPatch, SettingsSchema, WhisperStatus } from "./records";
import { currentWindow } from "./shell";
import type { StoreAction } from "./store";

type Dispatch = (action: StoreAction) => void;

const healthAttempts = 100;
const healthRetryDelayMs = 50;
/** Bursts of "refresh" and "history-changed" are merged into one reload each. */
const reloadDebounceMs = 300;
const globalToastMs = 6000;

const overlayHashes = [
  "prompt-overlay",
  "chat-overlay",
  "result-overlay",
  "paste-trigger-overlay",
  "recording-overlay",
  "audio-preview",
];

/** Only the main window's page has none of the overlays' names in its address. */
export function isMainWindowHash(hash: string): boolean {
  return !overlayHashes.some((name) => hash.includes(name));
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Reloads the seven data lists together; on a failure the old data stays and the window reads "offline". */
export async function refreshData(dispatch: Dispatch): Promise<void> {
  try {
    const [actions, uiText, settings, connections, providers, promptLibrary, quickPrompts] =
      await Promise.all([
        ipc.getActions(),
        ipc.getUiText(),
        ipc.getSettings(),
        ipc.getConnections(),
        ipc.getProviders(),
        ipc.getPromptLibrary(),
        ipc.getQuickPrompts(),
      ]);
    dispatch({
      type: "SET_DATA",
      payload: { actions, uiText, settings, connections, providers, promptLibrary, quickPrompts },
    });
    ipc.getUserRetryPhrases().then(
      (phrases) => dispatch({ type: "SET_USER_RETRY_PHRASES", payload: phrases }),
      () => {},
    );
    ipc.getUserStripPhrases().then(
      (phrases) => dispatch({ type: "SET_USER_STRIP_PHRASES", payload: phrases }),
      () => {},
    );
    dispatch({ type: "SET_STATUS", payload: "connected" });
  } catch (error) {
    logError("Failed to refresh data", error);
    dispatch({ type: "SET_STATUS", payload: "offline" });
  }
}

export async function refreshHistory(dispatch: Dispatch): Promise<void> {
  try {
    dispatch({ type: "SET_HISTORY", payload: await ipc.getHistory() });
  } catch (error) {
    logError("Failed to refresh history", error);
  }
}

function refreshClipboardPreview(dispatch: Dispatch): void {
  ipc.getClipboardPreview().then(
    (snapshot) => dispatch({ type: "SET_CLIPBOARD_PREVIEW", payload: snapshot }),
    () => {},
  );
}

/**
 * Sends a partial settings record and keeps the core's whole answer. A refusal is shown by the main window and
 * reaches the caller too; the settings then stay as they were.
 */
export async function updateSetting(dispatch: Dispatch, patch: SettingsPatch): Promise<SettingsSchema> {
  try {
    const settings = await ipc.updateSettings(patch);
    dispatch({ type: "UPDATE_SETTINGS", payload: settings });
    return settings;
  } catch (error) {
    windowEvents.raise("action-error", { message: errorText(error) });
    throw error;
  }
}

async function bringToFront(): Promise<void> {
  const window = currentWindow();
  await window.show();
  await window.unminimize();
  await window.setFocus();
}

/** Restarts its timer on every call; the work runs once the calls have paused. */
function debounced(ms: number, work: () => void): { call: () => void; cancel: () => void } {
  let timer: ReturnType<typeof setTimeout> | undefined;
  return {
    call: () => {
      clearTimeout(timer);
      timer = setTimeout(work, ms);
    },
    cancel: () => clearTimeout(timer),
  };
}

/**
 * One window's link to the core: waits until the core answers, loads the data and keeps it fresh through the
 * core's events. `stop` ends it, also halfway through starting.
 */
export function startSession(dispatch: Dispatch, hash: string): { stop: () => void } {
  const isMain = isMainWindowHash(hash);
  const unlisteners: Unlisten[] = [];
  const timers = new Set<ReturnType<typeof setTimeout>>();
  let stopped = false;

  const later = (ms: number, work: () => void) => {
    const timer = setTimeout(() => {
      timers.delete(timer);
      work();
    }, ms);
    timers.add(timer);
  };
  const showGlobalToast = (key: string) => {
    dispatch({ type: "SET_GLOBAL_TOAST", payload: key });
    later(globalToastMs, () => dispatch({ type: "SET_GLOBAL_TOAST", payload: null }));
  };
  const reload = debounced(reloadDebounceMs, () => {
    void refreshData(dispatch);
    if (isMain) void refreshHistory(dispatch);
  });
  const reloadHistory = debounced(reloadDebounceMs, () => void refreshHistory(dispatch));

  const isQuietError = (payload: unknown) =>
    typeof payload === "object" &&
    payload !== null &&
    "bring_to_front" in payload &&
    payload.bring_to_front === false;

  // In the order of registration. `mainOnly` ones concern the main window's own behaviour, or what only its
  // views show: the history and the clipboard's preview, which the overlays would otherwise fetch six times
  // over while a hotkey run uses the clipboard.
  const listeners: { event: keyof EventPayloads; mainOnly?: boolean; handle: (payload: unknown) => void }[] =
    [
      { event: "refresh", handle: () => reload.call() },
      { event: "history-changed", mainOnly: true, handle: () => reloadHistory.call() },
      { event: "clipboard-changed", mainOnly: true, handle: () => refreshClipboardPreview(dispatch) },
      {
        event: "show-window",
        mainOnly: true,
        handle: () =>
          bringToFront()
            .then(() => windowEvents.raise("navigate-home"))
            .catch((error) => logError("Failed to show window", error)),
      },
      {
        event: "start-recording",
        handle: (payload) => windowEvents.raise("hotkey-start-recording", payload as StartRecordingPayload),
      },
      { event: "recording-cancel", handle: () => windowEvents.raise("recording-cancel") },
      {
        event: "action-error",
        handle: (payload) => {
          const front = isMain && !isQuietError(payload) ? bringToFront() : Promise.resolve();
          // The error is shown even where the window could not be brought forward.
          front
            .catch((error) => logError("Failed to handle action-error event", error))
            .then(() => windowEvents.raise("action-error", payload as ActionErrorPayload));
        },
      },
      {
        event: "action-executing",
        handle: (payload) => windowEvents.raise("action-executing", payload === true),
      },
      {
        event: "chain-step",
        handle: (payload) => windowEvents.raise("chain-step", payload as ChainStepPayload),
      },
      { event: "clipboard-secured", handle: () => showGlobalToast("toast.clipboard_secured") },
      { event: "prompt-injection-warning", handle: () => showGlobalToast("toast.prompt_injection_warning") },
      {
        event: "prompt-library-open",
        mainOnly: true,
        handle: () => dispatch({ type: "SET_PROMPT_LIBRARY_STANDALONE", payload: true }),
      },
      {
        event: "whisper-status",
        handle: (payload) => {
          const status = payload as Partial<WhisperStatus> | null;
          if (isMain && pendingServerVariant.isSet() && status?.installed && !status.downloading) {
            const variant = pendingServerVariant.take();
            if (variant) {
              const install = ipc.whisperInstallComplete(variant);
              pendingServerVariant.noteBackgroundInstall(install);
              install.catch((error) =>
                logError("[context] Whisper background install_complete failed", error),
              );
            }
          }
          void refreshData(dispatch);
        },
      },
    ];

  const stopAll = () => {
    for (const unlisten of unlisteners.splice(0)) unlisten();
  };

  const start = async () => {
    for (let attempt = 0; attempt < healthAttempts && !stopped; attempt++) {
      try {
        await ipc.getHealth();
        break;
      } catch {
        await sleep(healthRetryDelayMs);
      }
    }
    if (stopped) return;
    await refreshData(dispatch);
    if (isMain) {
      await refreshHistory(dispatch);
      if (stopped) return;
      refreshClipboardPreview(dispatch);
    }
    if (stopped) return;
    for (const { event, mainOnly, handle } of listeners) {
      if (mainOnly && !isMain) continue;
      unlisteners.push(
        await events.listen(event, (payload) => {
          // A failing handler is logged and keeps listening.
          try {
            handle(payload);
          } catch (error) {
            logError(`Failed to handle ${event}`, error);
          }
        }),
      );
      if (stopped) {
        stopAll();
        return;
      }
    }
    dispatch({ type: "SET_STATUS", payload: "connected" });
  };
  void start();

  return {
    stop: () => {
      stopped = true;
      stopAll();
      reload.cancel();
      reloadHistory.cancel();
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
    },
  };
}
