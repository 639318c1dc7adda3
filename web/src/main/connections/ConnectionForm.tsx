import { useEffect } from "react";
import { useApp } from "../../runtime/AppProvider";
import { Button } from "../../widgets/Button";
import { FormField } from "../../widgets/FormField";
import { AppInput } from "../../widgets/inputs";
import { NumberInput } from "../../widgets/NumberInput";
import { ApiFormatField, AuthMethodField } from "./ApiFields";
import { ApiKeyHelp } from "./ApiKeyHelp";
import { CapabilityRows } from "./CapabilityRows";
import { ChildPresets } from "./ChildPresets";
import { Prompts, promptVisibility } from "./ConnectionPrompts";
import { CustomFields } from "./CustomFields";
import type { ConnectionForm } from "./connectionRules";
import { CustomApiEditor } from "./custom_api/CustomApiEditor";
import { emptyCustomApiConfig } from "./custom_api/customApiRules";
import { KeepAlive } from "./KeepAlive";
import { ModelField } from "./ModelField";
import { OAuthFields } from "./OAuthFields";
import { ProviderField } from "./ProviderField";
import { storedSecretMask } from "./secretMasks";
import { TestConnection } from "./TestConnection";
import { TokenUsage } from "./TokenUsage";
import type { ConnectionEditor } from "./useConnectionEditor";

export function ConnectionFormView({ editor, inline }: { editor: ConnectionEditor; inline: boolean }) {
  const { state, t } = useApp();
  const { form, setForm, preset, editing } = editor;
  const isChild = Boolean(form.parent_id);
  const isCustom = preset?.has_custom_config === true;
  const parent = state.connections.find((candidate) => candidate.connection_id === form.parent_id);
  const inherited = t("label.inherited_from").replaceAll("{parent_name}", parent?.display_name ?? "");
  const show = promptVisibility(form, preset);
  const stored = editing && editor.hasStoredSecret;
  const patch = (change: Partial<ConnectionForm>) => setForm({ ...editor.latest(), ...change });

  // A user-defined service that was stored without its request gets the working default one.
  const needsCustomApi = isCustom && !form.custom_api_config;
  useEffect(() => {
    if (!needsCustomApi) return;
    const id = form.connection_id;
    let gone = false;
    void editor.defaultCustomApiConfig().then((config) => {
      const current = editor.latest();
      if (gone || !config || current.custom_api_config) return;
      const next = { ...current, custom_api_config: config };
      setForm(next);
      if (id && current.connection_id === id) void editor.saveForm(next);
    });
    return () => {
      gone = true;
    };
  }, [needsCustomApi, form.connection_id]);

  // A speech model starts out transcribing, with the default transcription prompt.
  useEffect(() => {
    if (!show.switchShown) return;
    const current = editor.latest();
    if (current.audio_mode && current.system_prompt_transcribe) return;
    const next = {
      ...current,
      audio_mode: current.audio_mode ?? "transcribe",
      system_prompt_transcribe: current.system_prompt_transcribe ?? t("prompt.audio_transcription"),
    };
    setForm(next);
    if (next.connection_id) void editor.saveForm(next);
  }, [form.connection_id, form.model_id, show.switchShown]);

  return (
    <div className="connection-form">
      {!inline && (
        <h4 className="ty-heading">
          {t(editing ? "label.edit" : "label.add_new")} {t("label.add_edit_connection")}
        </h4>
      )}
      <ProviderField editor={editor} inherited={inherited} />
      {preset?.description && <p className="ty-small form-note">{preset.description}</p>}
      {preset && !isCustom && <ModelField editor={editor} />}
      {preset && isCustom && (
        <section
          className="custom-api-host"
          aria-label={t("customApi.experimental")}
          onBlur={(event) => {
            if (!event.currentTarget.contains(event.relatedTarget as Node | null)) void editor.saveForm();
          }}
        >
          <CustomApiEditor
            config={form.custom_api_config ?? emptyCustomApiConfig}
            onChange={(config) => patch({ custom_api_config: config })}
          />
        </section>
      )}
      {preset?.setup_hint && <p className="ty-small form-note">{preset.setup_hint}</p>}
      {preset && !isCustom && !isChild && form.connection_id && <ChildPresets editor={editor} />}
      {preset && !isCustom && !isChild && (preset.supported_auth_methods?.length ?? 0) > 1 && (
        <AuthMethodField editor={editor} preset={preset} />
      )}
      {preset && !isCustom && !isChild && preset.supported_api_formats?.length ? (
        <ApiFormatField editor={editor} preset={preset} />
      ) : null}
      {preset?.requires_endpoint && !isCustom && !isChild && (
        <FormField label={t("label.endpoint_url")} labelVariant="small" layout="wide" gap={4}>
          <AppInput
            aria-label={t("label.endpoint_url")}
            placeholder={t("placeholder.endpoint_url")}
            value={form.endpoint_url ?? ""}
            onChange={(event) => patch({ endpoint_url: event.target.value || null })}
            onBlur={() => editor.onAddressBlur("endpoint_url")}
          />
        </FormField>
      )}
      {preset && !isCustom && !isChild && form.auth_method === "oauth2" && <OAuthFields editor={editor} />}
      {preset &&
        !isChild &&
        form.auth_method !== "oauth2" &&
        (preset.requires_auth !== false || isCustom) && (
          <FormField label={t("label.api_key")} labelVariant="small" layout="wide" gap={4}>
            <div className="key-field">
              {!isCustom && <ApiKeyHelp preset={preset} />}
              <AppInput
                type="password"
                autoComplete="off"
                aria-label={t("label.api_key")}
                placeholder={stored && !editor.secrets.apiKey ? storedSecretMask : t("placeholder.api_key")}
                value={editor.secrets.apiKey}
                onChange={(event) => editor.setSecret("apiKey", event.target.value)}
                onBlur={editor.onSecretBlur}
              />
              {isCustom && <p className="ty-small form-note">{t("hint.custom_api_vault")}</p>}
            </div>
          </FormField>
        )}
      {preset && isChild && !isCustom && (
        <FormField label={t("label.api_key")} labelVariant="small" layout="wide" gap={4}>
          <div className="inherited-box ty-small">{inherited}</div>
        </FormField>
      )}
      {preset &&
        !isCustom &&
        !isChild &&
        (preset.supported_auth_methods?.length ?? 0) > 1 &&
        form.api_format !== "v1" && (
          <FormField label={t("label.api_version")} labelVariant="small" layout="wide" gap={4}>
            <AppInput
              aria-label={t("label.api_version")}
              placeholder={t("placeholder.api_version")}
              value={form.api_version ?? ""}
              onChange={(event) => patch({ api_version: event.target.value || null })}
              onBlur={() => void editor.saveForm()}
            />
          </FormField>
        )}
      {preset && !isCustom && (
        <FormField label={t("label.max_completion_tokens")} labelVariant="small" layout="wide" gap={4}>
          <NumberInput
            min={0}
            max={128000}
            empty={null}
            width="sm"
            aria-label={t("label.max_completion_tokens")}
            placeholder={t("placeholder.max_completion_tokens")}
            value={form.max_completion_tokens}
            onValue={(tokens) => patch({ max_completion_tokens: tokens || null })}
            onBlur={() => void editor.saveForm()}
          />
        </FormField>
      )}
      {preset && !isCustom && preset.provider_class === "local" && <KeepAlive editor={editor} />}
      {preset && <Prompts editor={editor} show={show} />}
      {preset && <CapabilityRows editor={editor} />}
      <FormField label={t("label.connection_name")} labelVariant="small" layout="wide" gap={4}>
        <AppInput
          aria-label={t("label.connection_name")}
          placeholder={t("placeholder.connection_name")}
          value={form.display_name ?? ""}
          onChange={(event) => {
            editor.setNameEdited(true);
            patch({ display_name: event.target.value });
          }}
          onBlur={() => void editor.saveForm()}
        />
      </FormField>
      {preset && !isCustom && !isChild && <CustomFields editor={editor} />}
      {preset && (
        <div className="form-note ty-small thinking-hint">
          <strong>{t("hint.thinking_model_title")}</strong>
          <div>{t("hint.thinking_model_intro")}</div>
          {["qwen", "openai", "openrouter", "deepseek"].map((name) => (
            <div key={name}>{t(`hint.thinking_model_${name}`)}</div>
          ))}
        </div>
      )}
      {editing && preset && <TestConnection editor={editor} custom={isCustom} />}
      {editing && form.connection_id && <TokenUsage connectionId={form.connection_id} />}
      {!inline && (
        <div className="form-buttons">
          {editing && <Button onClick={() => void editor.onDone()}>{t("label.done")}</Button>}
          <Button variant="secondary" onClick={() => void editor.onCancel()}>
            {t("label.cancel_edit")}
          </Button>
        </div>
      )}
    </div>
  );
}
