import { useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { errorText, logError } from "../../runtime/log";
import type { DialogServices } from "../shared/MainTriggerControl";
import type { ConnectionForm } from "./connectionRules";

export interface SecretTexts {
  apiKey: string;
  clientId: string;
  clientSecret: string;
  appKey: string;
}
const noSecrets: SecretTexts = { apiKey: "", clientId: "", clientSecret: "", appKey: "" };
const noDirt: Record<keyof SecretTexts, boolean> = {
  apiKey: false,
  clientId: false,
  clientSecret: false,
  appKey: false,
};

/**
 * The secrets typed into the edited connection. They never enter the form's record: only what the user
 * changed goes to the keyring, on its own command.
 */
export function useConnectionSecrets(latest: () => ConnectionForm, dialogs: DialogServices) {
  const { t } = useApp();
  /** The store's refusal in the alert; its text may already carry the alert's own words. */
  const storeFailed = (error: unknown) => {
    const cause = errorText(error);
    const text = t("error.secret.store_failed");
    const before = text.split("{error}")[0] ?? "";
    return before && cause.startsWith(before) ? cause : text.replaceAll("{error}", cause);
  };
  const [hasStoredSecret, setHasStoredSecret] = useState(false);
  const [secrets, setSecrets] = useState<SecretTexts>(noSecrets);
  const dirty = useRef({ ...noDirt });
  const dirtyFieldSecrets = useRef(new Set<string>());

  /** Drops what was typed, as a new choice of service or of connection does. */
  const clearTyped = () => {
    setSecrets(noSecrets);
    dirty.current = { ...noDirt };
  };
  const forget = () => {
    clearTyped();
    setHasStoredSecret(false);
    dirtyFieldSecrets.current.clear();
  };
  const setSecret = (field: keyof SecretTexts, value: string) => {
    dirty.current[field] = true;
    setSecrets((current) => ({ ...current, [field]: value }));
  };

  /** Writes the typed key or OAuth values; answers false when the store refused them. */
  const saveSecrets = async (): Promise<boolean> => {
    const current = latest();
    const id = current.connection_id;
    if (!id) return true;
    try {
      if (current.auth_method === "oauth2") {
        const payload: Record<string, string> = {};
        if (dirty.current.clientId && secrets.clientId) payload.client_id = secrets.clientId;
        if (dirty.current.clientSecret && secrets.clientSecret) payload.client_secret = secrets.clientSecret;
        if (dirty.current.appKey && secrets.appKey) payload.app_key = secrets.appKey;
        if (Object.keys(payload).length) {
          await ipc.saveOAuthSecret(id, payload);
          setHasStoredSecret(true);
        }
      } else if (dirty.current.apiKey && secrets.apiKey) {
        await ipc.saveSecret(id, secrets.apiKey);
        setHasStoredSecret(true);
      }
      return true;
    } catch (error) {
      logError("Failed to save secret", error);
      dialogs.showAlert(storeFailed(error));
      return false;
    }
  };

  /** Writes the secret custom fields that were typed in; answers false when the store refused them. */
  const saveFieldSecrets = async (): Promise<boolean> => {
    const current = latest();
    const id = current.connection_id;
    if (!id) return true;
    const typed: Record<string, string> = {};
    for (const field of current.custom_fields ?? [])
      if (field.is_secret && dirtyFieldSecrets.current.has(field.name)) typed[field.name] = field.value;
    if (!Object.keys(typed).length) return true;
    try {
      await ipc.saveCustomFieldSecrets(id, typed);
      dirtyFieldSecrets.current.clear();
      return true;
    } catch (error) {
      logError("Failed to save custom field secrets", error);
      dialogs.showAlert(storeFailed(error));
      return false;
    }
  };

  return {
    secrets,
    setSecret,
    hasStoredSecret,
    setHasStoredSecret,
    clearTyped,
    forget,
    markFieldSecretDirty: (name: string) => dirtyFieldSecrets.current.add(name),
    saveSecrets,
    saveFieldSecrets,
  };
}
