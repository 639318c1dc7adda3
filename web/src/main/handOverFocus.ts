import { logError } from "../runtime/log";
import type { WindowMode } from "../runtime/records";
import type { ShellWindow } from "../runtime/shell";

/** Long enough for the minimise to finish before the taskbar button flashes. */
const attentionDelayMs = 200;

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
const quietly = (tag: string, step: Promise<void>) => step.catch((error) => logError(tag, error));

/**
 * Before a run pastes into another program, this window gets out of its way: hidden in the tray mode, else
 * minimised with a flashing taskbar button. The returned step undoes what the mode asks to be undone.
 */
export async function handOverFocus(
  window: ShellWindow,
  mode: WindowMode,
  needed: boolean,
): Promise<() => Promise<void>> {
  const nothing = async () => {};
  if (!needed) return nothing;
  if (mode === "always_tray") {
    await quietly("handOverFocus: hide", window.hide());
    return nothing;
  }
  await quietly("handOverFocus: minimize", window.minimize());
  await sleep(attentionDelayMs);
  await quietly("handOverFocus: requestUserAttention", window.requestUserAttention("informational"));
  return async () => {
    await quietly("handOverFocus: cancel attention", window.requestUserAttention(null));
    if (mode === "usually_tray") await quietly("handOverFocus: hide", window.hide());
  };
}
