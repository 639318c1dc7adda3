import { useEffect, useRef } from "react";
import { logError } from "../runtime/log";
import type { SettingsPatch, SettingsSchema } from "../runtime/records";
import type { Status } from "../runtime/store";
import type { UpdateChecker } from "./shared/shellContext";

/** The update check waits until the window has settled. */
const updateCheckDelayMs = 3000;

export interface StartupInput {
  status: Status;
  settings: SettingsSchema | null;
  providerCount: number;
  connectionCount: number;
  updateSetting: (patch: SettingsPatch) => Promise<SettingsSchema>;
  openWizard: () => void;
  startPostWizardTour: () => boolean;
  /** Left out until the window can offer an update; the check then does not run. */
  updates?: {
    check: UpdateChecker["check"];
    install: UpdateChecker["install"];
    offer: () => void;
  };
}

/**
 * What the main window decides once per run: the setup wizard for a first start, the tour that a finished
 * wizard left pending, and the update check.
 */
export function useStartupChecks(input: StartupInput): void {
  const firstRunDone = useRef(false);
  const updateCheckStarted = useRef(false);
  const latest = useRef(input);
  latest.current = input;
  const { status, settings, providerCount, connectionCount } = input;

  useEffect(() => {
    if (firstRunDone.current || !settings || providerCount === 0) return;
    firstRunDone.current = true;
    const { updateSetting, openWizard, startPostWizardTour } = latest.current;
    if (connectionCount === 0 && !settings.setup_wizard_dismissed) openWizard();
    else if (settings.post_wizard_tour_pending && startPostWizardTour())
      updateSetting({ post_wizard_tour_pending: false }).catch((error) =>
        logError("post_wizard_tour_pending", error),
      );
  }, [settings, providerCount, connectionCount]);

  const connectedWithSettings = status === "connected" && settings !== null && input.updates !== undefined;
  useEffect(() => {
    if (!connectedWithSettings || updateCheckStarted.current) return;
    updateCheckStarted.current = true;
    const timer = setTimeout(async () => {
      const updates = latest.current.updates;
      const update = await updates?.check();
      if (!update) return;
      // The prompt also tells why an unattended install did not start.
      if (latest.current.settings?.app.unattended_update) await updates?.install(update);
      updates?.offer();
    }, updateCheckDelayMs);
    return () => clearTimeout(timer);
  }, [connectedWithSettings]);
}
