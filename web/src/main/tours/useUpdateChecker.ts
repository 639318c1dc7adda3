import { useCallback, useMemo, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { errorText } from "../../runtime/log";
import type { AppSection, UpdateInfo } from "../../runtime/records";
import type { UpdateChecker, UpdateStatus } from "../shared/shellContext";

/** The offered update and what the user does with it; the core ends the program once an installer starts. */
export function useUpdateChecker(): UpdateChecker {
  const { updateSetting } = useApp();
  const [status, setStatus] = useState<UpdateStatus>("idle");
  const [update, setUpdate] = useState<UpdateInfo | null>(null);
  const [error, setError] = useState<string | null>(null);

  const failed = useCallback((cause: unknown) => {
    setError(errorText(cause));
    setStatus("error");
  }, []);

  const check = useCallback(async () => {
    setStatus("checking");
    try {
      const found = await ipc.checkForUpdate();
      setUpdate(found);
      setStatus(found ? "available" : "up_to_date");
      return found;
    } catch (cause) {
      failed(cause);
      return null;
    }
  }, [failed]);

  const install = useCallback(
    async (chosen?: UpdateInfo) => {
      const target = chosen ?? update;
      if (!target?.installable) return;
      setError(null);
      setStatus("downloading");
      try {
        await ipc.installUpdate(target.download_url, target.allow_unsigned);
        setStatus("installing");
      } catch (cause) {
        failed(cause);
      }
    },
    [update, failed],
  );

  // The app section as the core holds it now, so that nothing else in it changes.
  const patchApp = useCallback(
    async (change: Partial<AppSection>) => {
      try {
        const { app } = await ipc.getSettings();
        await updateSetting({ app: { ...app, ...change } });
      } catch {}
    },
    [updateSetting],
  );

  const skipVersion = useCallback(async () => {
    if (update) await patchApp({ skipped_update_version: update.version });
    setUpdate(null);
    setStatus("idle");
  }, [update, patchApp]);

  const enableUnattended = useCallback(async () => {
    await patchApp({ unattended_update: true });
    await install();
  }, [patchApp, install]);

  const dismiss = useCallback(() => setStatus("idle"), []);

  return useMemo(
    () => ({ status, update, error, check, install, skipVersion, enableUnattended, dismiss }),
    [status, update, error, check, install, skipVersion, enableUnattended, dismiss],
  );
}
