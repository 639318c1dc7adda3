import { useCallback, useEffect, useRef, useState } from "react";
import type { ToastLevel } from "./shared/shellContext";

const actionToastMs = 20_000;

export interface ActionToast {
  message: string;
  level: ToastLevel;
}

/** One toast line: a new toast replaces the old one and stays for its own full time. */
export function useActionToast(): [ActionToast | null, (message: string, level?: ToastLevel) => void] {
  const [toast, setToast] = useState<ActionToast | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const show = useCallback((message: string, level: ToastLevel = "error") => {
    clearTimeout(timer.current);
    setToast({ message, level });
    timer.current = setTimeout(() => setToast(null), actionToastMs);
  }, []);
  useEffect(() => () => clearTimeout(timer.current), []);
  return [toast, show];
}

/**
 * The toast for an "action-error" payload: its text, its message, or the text of its locale key (the catalog
 * loader's warnings carry only a key); else the generic text.
 */
export function toastFromActionError(payload: unknown, t: (key: string) => string): ActionToast {
  if (typeof payload === "string") return { message: payload, level: "error" };
  const record = typeof payload === "object" && payload !== null ? (payload as Record<string, unknown>) : {};
  const message =
    typeof record.message === "string"
      ? record.message
      : t(typeof record.key === "string" ? record.key : "error.provider_unavailable");
  const level = record.level === "warning" || record.level === "success" ? record.level : "error";
  return { message, level };
}
