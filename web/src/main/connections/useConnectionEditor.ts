import { useCallback, useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { errorText, logError } from "../../runtime/log";
import type {
  Capability,
  ConnectionDefinition,
  ConnectionTestResult,
  CustomField,
  StoredConnection,
} from "../../runtime/records";
import { useSavedRecord } from "../../widgets/useSavedRecord";
import type { DialogServices } from "../shared/MainTriggerControl";
import {
  type ConnectionForm,
  capabilitiesForModel,
  capabilityOrder,
  connectionNameFor,
  isFirstForCapability,
  withoutSecretValues,
} from "./connectionRules";
import { useConnectionSecrets } from "./useConnectionSecrets";

const emptyConnectionForm = (): ConnectionForm => ({ capabilities: ["llm"], default_for: [] });

/** The connections tab's controller: which connection is edited, how it is created, saved and closed. */
export function useConnectionEditor(dialogs: DialogServices) {
  const { state, t, refreshData } = useApp();
  const { connections, providers } = state;
  const [editing, setEditing] = useState(false);
  const [createdHere, setCreatedHere] = useState(false);
  const [addShown, setAddShown] = useState(false);
  const [expandedId, setExpandedId] = useState<string | null>(null);
  const [nameEdited, setNameEdited] = useState(false);
  const [refreshingModels, setRefreshingModels] = useState(false);

  const record = useSavedRecord<ConnectionForm>(emptyConnectionForm(), {
    persist: (sent) => ipc.updateConnection(sent.connection_id as string, sent as ConnectionDefinition),
    prepare: withoutSecretValues,
    sameRecord: (a, b) => a.connection_id === b.connection_id,
  });
  const { form, latest, setForm } = record;
  const keys = useConnectionSecrets(latest, dialogs);
  const preset = providers.find((candidate) => candidate.provider_id === form.provider_id);
  const presetOf = useCallback(
    (id: string | undefined) => providers.find((candidate) => candidate.provider_id === id),
    [providers],
  );

  const resetForm = () => {
    record.reset(emptyConnectionForm());
    setEditing(false);
    setCreatedHere(false);
    setAddShown(false);
    setNameEdited(false);
    keys.forget();
  };

  const defaultCustomApiConfig = () =>
    ipc.getDefaultCustomApiConfig().catch((error) => {
      logError("Failed to load the default custom API configuration", error);
      return undefined;
    });

  /**
   * The connection as the core keeps it now. A child takes capabilities and defaults from its parent, so
   * after one is made the parent is edited from this record, never from the one held before.
   */
  const storedRecord = async (id: string) =>
    (await ipc.getConnections()).find((stored) => stored.connection_id === id);

  const firstFor = (capability: Capability) =>
    isFirstForCapability(connections, latest().connection_id, capability);

  /** Saves the form, or `next`; the recommended model stands in for an empty one in what is sent. */
  const saveForm = async (next?: ConnectionForm) => {
    const base = next ?? latest();
    if (!base.connection_id) return;
    const recommended = presetOf(base.provider_id)?.recommended_model;
    const sent = !base.model_id && recommended ? { ...base, model_id: recommended } : base;
    const outcome = await record.save(sent);
    if (!outcome.saved) {
      logError("Failed to auto-save connection", outcome.error);
      dialogs.showAlert(t("error.save_conn_failed"));
      void refreshData();
    }
  };

  // A capability that no other connection offers becomes this one's default.
  useEffect(() => {
    const current = latest();
    const missing = current.capabilities.filter(
      (capability) =>
        !current.default_for.includes(capability) &&
        isFirstForCapability(connections, current.connection_id, capability),
    );
    if (missing.length) setForm({ ...current, default_for: [...current.default_for, ...missing] });
  }, [form.capabilities, connections, latest, setForm]);

  const onProviderChange = async (providerId: string) => {
    const chosen = presetOf(providerId);
    if (!chosen) return;
    // A user-defined service starts from a working request rather than from nothing.
    const customApi = chosen.has_custom_config ? await defaultCustomApiConfig() : undefined;
    const recommended = chosen.recommended_model;
    const capabilities: Capability[] = chosen.child_presets.length
      ? chosen.capabilities
      : recommended
        ? capabilitiesForModel(chosen, recommended)
        : ["llm"];
    const name = connectionNameFor(chosen, capabilities);
    const hearsAudio = recommended ? (chosen.model_caps?.[recommended] ?? []).includes("audio") : false;
    const audio = hearsAudio || capabilities.includes("stt") ? { audio_mode: "transcribe" as const } : {};
    setNameEdited(false);
    keys.clearTyped();
    // What a new choice of service sets, for a stored connection and a new one alike.
    const fresh = {
      provider_id: providerId,
      model_id: "",
      display_name: name,
      capabilities,
      default_for: [],
      auth_method: "api_key" as const,
      endpoint_url: chosen.default_endpoint_url || null,
      ...audio,
      ...(customApi ? { custom_api_config: customApi } : {}),
    };
    if (editing) {
      const { token_url: _token, api_version: _version, custom_api_config: _config, ...rest } = latest();
      const next: ConnectionForm = { ...rest, ...fresh };
      setForm(next);
      await saveForm(next);
      return;
    }
    const id = crypto.randomUUID();
    const created: ConnectionForm = { connection_id: id, ...fresh };
    setForm(created);
    setEditing(true);
    setCreatedHere(true);
    keys.setHasStoredSecret(false);
    try {
      const answer = await ipc.createConnection({
        ...(created as ConnectionDefinition),
        model_id: recommended ?? "",
      });
      for (const child of chosen.child_presets)
        await ipc
          .createChildConnection(id, child.preset_id)
          .catch((error) => logError("Failed to create child", error));
      await refreshData();
      record.begin({ ...((await storedRecord(id)) ?? answer), model_id: "" });
      setAddShown(false);
      setExpandedId(id);
    } catch (error) {
      logError("Failed to create connection", error);
      dialogs.showAlert(t("error.save_conn_failed"));
      resetForm();
    }
  };

  const onModelChange = (model: string) => {
    const current = latest();
    const chosen = presetOf(current.provider_id);
    const looked = model || chosen?.recommended_model || "";
    const caps = chosen?.model_caps?.[looked];
    if (!caps) {
      setForm({ ...current, model_id: model });
      void saveForm();
      return;
    }
    const capabilities = capabilitiesForModel(chosen, looked);
    const routed: Capability[] = ["llm", "vision", "stt", "tts", "sts"];
    const default_for = createdHere
      ? routed.filter((capability) => capabilities.includes(capability) && firstFor(capability))
      : current.default_for.filter((capability) => capabilities.includes(capability));
    const audio_mode =
      current.audio_mode ??
      (caps.includes("audio") || capabilities.includes("stt") ? "transcribe" : undefined);
    setForm({
      ...current,
      model_id: model,
      capabilities,
      default_for,
      display_name: nameEdited ? current.display_name : connectionNameFor(chosen, capabilities),
      ...(audio_mode ? { audio_mode } : {}),
    });
    void saveForm();
  };

  const onModelBlur = () => {
    const current = latest();
    const recommended = presetOf(current.provider_id)?.recommended_model;
    if (!current.model_id && recommended) {
      const next = { ...current, model_id: recommended };
      setForm(next);
      void saveForm(next);
    } else void saveForm();
  };

  const onCapabilityToggle = (capability: Capability, on: boolean) => {
    const current = latest();
    const capabilities = on
      ? capabilityOrder.filter((cap) => cap === capability || current.capabilities.includes(cap))
      : current.capabilities.filter((cap) => cap !== capability);
    const default_for = on
      ? firstFor(capability) && !current.default_for.includes(capability)
        ? [...current.default_for, capability]
        : current.default_for
      : current.default_for.filter((cap) => cap !== capability);
    const next = {
      ...current,
      capabilities,
      default_for,
      display_name: nameEdited
        ? current.display_name
        : connectionNameFor(presetOf(current.provider_id), capabilities),
    };
    setForm(next);
    void saveForm(next);
  };

  const onDefaultToggle = async (capability: Capability) => {
    const current = latest();
    const id = current.connection_id;
    if (!id) return;
    const wasDefault = current.default_for.includes(capability);
    if (wasDefault && firstFor(capability)) return;
    setForm({
      ...current,
      default_for: wasDefault
        ? current.default_for.filter((cap) => cap !== capability)
        : [...current.default_for, capability],
    });
    try {
      await ipc.setRoutingDefault(capability, wasDefault ? null : id);
      await refreshData();
    } catch (error) {
      logError("Failed to update default", error);
      dialogs.showAlert(t("error.save_conn_failed"));
      void refreshData();
    }
  };

  /** An address is stored as the core keeps it: without the blanks that a paste brings along. */
  const onAddressBlur = (field: "endpoint_url" | "token_url") => {
    const current = latest();
    const next = { ...current, [field]: current[field]?.trim() || null };
    setForm(next);
    void saveForm(next);
  };

  const onCustomFieldsChange = (fields: CustomField[]) => {
    const next = { ...latest(), custom_fields: fields };
    setForm(next);
    if (next.connection_id) void saveForm(next);
  };

  /** Closes the edited connection: its typed secrets and the record are saved first; a refused secret keeps it open. */
  const done = async (): Promise<boolean> => {
    if (!(await keys.saveSecrets()) || !(await keys.saveFieldSecrets())) return false;
    await saveForm();
    await refreshData();
    resetForm();
    return true;
  };

  const startEditing = (connection: StoredConnection) => {
    record.begin(connection);
    setEditing(true);
    setCreatedHere(false);
    keys.clearTyped();
    keys.setHasStoredSecret(connection.has_secret);
  };

  const onToggleExpand = async (id: string) => {
    if (expandedId === id) {
      if (await done()) setExpandedId(null);
      return;
    }
    if (expandedId && editing && !(await done())) return;
    const connection = connections.find((candidate) => candidate.connection_id === id);
    if (!connection) return;
    startEditing(connection);
    setAddShown(false);
    setExpandedId(id);
  };

  const onCancel = async () => {
    const current = latest();
    try {
      if (createdHere && current.connection_id) await ipc.deleteConnection(current.connection_id);
      else {
        const stored = record.stored();
        if (stored?.connection_id)
          await ipc.updateConnection(stored.connection_id, stored as ConnectionDefinition);
      }
      await refreshData();
    } catch (error) {
      logError("Failed to revert connection", error);
      dialogs.showAlert(t("error.save_conn_failed"));
      return;
    }
    setExpandedId(null);
    resetForm();
  };

  const onAddNew = async () => {
    if (expandedId && editing && !(await done())) return;
    setExpandedId(null);
    resetForm();
    setAddShown(true);
  };

  const onDelete = (connection: StoredConnection) => {
    const id = connection.connection_id;
    const children = connections.filter((candidate) => candidate.parent_id === id).length;
    const message = children
      ? t("confirm.delete_parent").replaceAll("{count}", String(children))
      : t("confirm.delete_conn").replaceAll("{id}", connection.display_name || id);
    dialogs.showConfirm(message, () => {
      const held = latest();
      if (held.connection_id === id || held.parent_id === id) {
        setExpandedId(null);
        resetForm();
      }
      void ipc
        .deleteConnection(id)
        .then(refreshData)
        .catch((error) => {
          logError("Failed to delete connection", error);
          dialogs.showAlert(t("error.save_conn_failed"));
        });
    });
  };

  const onCreateChild = async (presetId: string) => {
    const id = latest().connection_id;
    if (!id) return;
    try {
      await ipc.createChildConnection(id, presetId);
      await refreshData();
      const parent = await storedRecord(id);
      if (parent && latest().connection_id === id) record.begin({ ...parent, model_id: latest().model_id });
    } catch (error) {
      logError("Failed to create child connection", error);
      dialogs.showAlert(errorText(error));
    }
  };

  const onTestConnection = async (message: string | null): Promise<ConnectionTestResult> => {
    const id = latest().connection_id;
    if (!id) return { success: false, error: t("error.no_provider_selected") };
    try {
      return await ipc.testConnection(id, message || t("placeholder.test_message"));
    } catch (error) {
      return { success: false, error: errorText(error) };
    }
  };

  const refreshModels = useCallback(
    async (silent: boolean) => {
      setRefreshingModels(true);
      try {
        const answer = await ipc.refreshModelCatalog();
        if (answer.status === "ok") await refreshData();
        else if (!silent)
          dialogs.showAlert(t("error.model_refresh_failed").replaceAll("{0}", answer.message ?? ""));
      } catch (error) {
        if (!silent) dialogs.showAlert(t("error.model_refresh_failed").replaceAll("{0}", errorText(error)));
      } finally {
        setRefreshingModels(false);
      }
    },
    [refreshData, dialogs, t],
  );

  return {
    form,
    setForm,
    latest,
    preset,
    editing,
    createdHere,
    addShown,
    expandedId,
    hasStoredSecret: keys.hasStoredSecret,
    secrets: keys.secrets,
    setSecret: keys.setSecret,
    setNameEdited,
    refreshingModels,
    markFieldSecretDirty: keys.markFieldSecretDirty,
    isFirstForCapability: firstFor,
    saveForm,
    defaultCustomApiConfig,
    onProviderChange,
    onModelChange,
    onModelBlur,
    onCapabilityToggle,
    onDefaultToggle,
    onSecretBlur: () => void keys.saveSecrets(),
    onAddressBlur,
    onCustomFieldsChange,
    onCustomFieldSecretBlur: () => void keys.saveFieldSecrets(),
    onDone: done,
    onCancel,
    onAddNew,
    onToggleExpand,
    onDelete,
    onCreateChild,
    onTestConnection,
    refreshModels,
  };
}

export type ConnectionEditor = ReturnType<typeof useConnectionEditor>;
