import { useEffect, useRef } from "react";
import { mainWindowCommands } from "../runtime/ipc";
import { logError } from "../runtime/log";
import type { SettingsSchema } from "../runtime/records";
import { currentWindow } from "../runtime/shell";
import { splashSize } from "./shared/windowSize";

/** Without settings by then, the main window takes over from the splash all the same. */
const handOverFallbackMs = 8000;

/**
 * Takes over from the splash window once, the first time settings are present (at the user's scale), or after
 * the fallback delay (unscaled), whichever comes first.
 */
export function useSplashHandOver(settings: SettingsSchema | null): void {
  const done = useRef(false);

  useEffect(() => {
    const timer = setTimeout(() => {
      if (done.current) return;
      done.current = true;
      const { width, height } = splashSize(1);
      currentWindow()
        .setSize(width, height)
        .catch(() => {});
      mainWindowCommands.closeSplash().catch(() => {});
    }, handOverFallbackMs);
    return () => clearTimeout(timer);
  }, []);

  useEffect(() => {
    if (!settings || done.current) return;
    done.current = true;
    const { width, height } = splashSize(settings.app?.ui_scale ?? 1.4);
    void (async () => {
      await currentWindow()
        .setSize(width, height)
        .catch((error) => logError("Splash transition: setSize failed", error));
      await mainWindowCommands
        .closeSplash()
        .catch((error) => logError("Splash transition: close_splash failed", error));
    })();
  }, [settings]);
}
