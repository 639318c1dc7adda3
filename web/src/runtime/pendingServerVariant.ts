import type { WhisperServerVariant } from "./records";

let pending: WhisperServerVariant | null = null;
let backgroundInstall: Promise<unknown> | null = null;

/**
 * The speech-server variant that still has to be installed once a model download ends. Whoever takes it first
 * completes the install; taking clears it, so the install is asked for once per setting.
 */
export const pendingServerVariant = {
  set(variant: WhisperServerVariant | null): void {
    pending = variant;
  },
  isSet(): boolean {
    return pending !== null;
  },
  take(): WhisperServerVariant | null {
    const variant = pending;
    pending = null;
    return variant;
  },
  /** The install that the store ran after taking the variant, so that the panel can report its outcome. */
  noteBackgroundInstall(install: Promise<unknown>): void {
    backgroundInstall = install;
  },
  backgroundInstall(): Promise<unknown> {
    return backgroundInstall ?? Promise.resolve();
  },
};
