import { RefreshCw, X } from "lucide-react";
import { Fragment, type ReactNode, useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import type {
  AudioMode,
  Capability,
  ConnectionTestResult,
  ConnectionTokenStats,
  CustomField,
  ProviderPreset,
} from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { FormField } from "../../widgets/FormField";
import { AppInput, CompactSelect, TextArea } from "../../widgets/inputs";
import { SuggestionList } from "../../widgets/SuggestionList";
import { ToggleSwitch } from "../../widgets/ToggleSwitch";
import { Tooltip } from "../../widgets/Tooltip";
import { useOutsideClick } from "../../widgets/useOutsideClick";
import { capabilityLabelKeys, capabilityOrder, modelSuggestionSections } from "./connectionRules";
import { CustomApiEditor } from "./custom_api/CustomApiEditor";
import { emptyCustomApiConfig } from "./custom_api/customApiRules";
import { DefaultStar } from "./DefaultStar";
import type { ConnectionEditor, ConnectionForm } from "./useConnectionEditor";

const storedSecretMask = "•".repeat(32);
const shortMask = "•".repeat(8);

/** Which prompt fields a connection shows, from what it can do. */
function promptVisibility(form: ConnectionForm, preset: ProviderPreset | undefined) {
  const caps = form.capabilities;
  const audioModel = Boolean(form.model_id && preset?.model_caps?.[form.model_id]?.includes("audio"));
  const hasText = caps.includes("llm") || caps.includes("vision");
  const hasSpeech = caps.includes("stt");
  const speechPrompts = hasSpeech && (preset?.stt_supports_prompts ?? true);
  const speechOnly = hasSpeech && !hasText && !audioModel;
  const switchShown = audioModel || speechPrompts;
  const effectiveMode: AudioMode | null | undefined = switchShown
    ? speechOnly
      ? "transcribe"
      : form.audio_mode
    : "instruct";
  return {
    audioModel,
    speechOnly,
    switchShown,
    systemPrompt: ((hasText || speechPrompts || audioModel) && !speechOnly) || speechPrompts || audioModel,
    textPrompts: hasText && !audioModel,
    transcriptionHint: speechPrompts || audioModel,
    transcribe: switchShown && effectiveMode === "transcribe",
  };
}

export function ConnectionFormView({ editor, inline }: { editor: ConnectionEditor; inline: boolean }) {
  const { state, t } = useApp();
  const { form, setForm, preset, editing } = editor;
  const isChild = Boolean(form.parent_id);
  const isCustom = preset?.has_custom_config === true;
  const parent = state.connections.find((candidate) => candidate.connection_id === form.parent_id);
  const inherited = t("label.inherited_from").replaceAll("{parent_name}", parent?.display_name ?? "");
  const visible = state.providers.filter((candidate) => !candidate.hidden);
  const show = promptVisibility(form, preset);
  const stored = editing && editor.hasStoredSecret;
  const patch = (change: Partial<ConnectionForm>) => setForm({ ...editor.latest(), ...change });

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
      {isChild ? (
        <Field label={t("label.provider")}>
          <div className="inherited-box ty-small">
            {preset?.display_name || form.provider_id} · {inherited}
          </div>
        </Field>
      ) : (
        <Field label={t("label.provider")}>
          <CompactSelect
            aria-label={t("label.provider")}
            value={form.provider_id ?? ""}
            onChange={(event) => void editor.onProviderChange(event.target.value)}
          >
            <option value="">{t("label.select_provider")}</option>
            {visible.map((candidate, index) => (
              <Fragment key={candidate.provider_id}>
                {candidate.provider_class === "local" && visible[index - 1]?.provider_class === "cloud" && (
                  <option disabled>{t("label.local_providers")}</option>
                )}
                <option value={candidate.provider_id}>{candidate.display_name}</option>
              </Fragment>
            ))}
            <option disabled>{"─".repeat(20)}</option>
            <option disabled>{t("label.missing_provider_hint")}</option>
          </CompactSelect>
        </Field>
      )}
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
        <Field label={t("label.auth_method")}>
          <CompactSelect
            aria-label={t("label.auth_method")}
            value={form.auth_method ?? "api_key"}
            onChange={(event) => {
              const { token_url: _url, ...rest } = editor.latest();
              for (const field of ["apiKey", "clientId", "clientSecret", "appKey"] as const)
                editor.setSecret(field, "");
              const next = { ...rest, auth_method: event.target.value as ConnectionForm["auth_method"] };
              setForm(next);
              void editor.saveForm(next);
            }}
          >
            {preset.supported_auth_methods.map((method) => (
              <option key={method} value={method}>
                {t(method === "oauth2" ? "label.auth_oauth2" : "label.auth_api_key")}
              </option>
            ))}
          </CompactSelect>
        </Field>
      )}
      {preset && !isCustom && !isChild && preset.supported_api_formats?.length ? (
        <Field label={t("label.api_format")}>
          <CompactSelect
            aria-label={t("label.api_format")}
            value={form.api_format ?? "legacy"}
            onChange={(event) => {
              const format = event.target.value;
              const { api_version, ...rest } = editor.latest();
              const next = {
                ...rest,
                ...(format === "v1" ? {} : { api_version }),
                api_format: format === "legacy" ? null : format,
              };
              setForm(next);
              void editor.saveForm(next);
            }}
          >
            {preset.supported_api_formats.map((format) => {
              const key = `label.api_format_${format}`;
              const text = t(key);
              return (
                <option key={format} value={format}>
                  {text === key ? format : text}
                </option>
              );
            })}
          </CompactSelect>
        </Field>
      ) : null}
      {preset?.requires_endpoint && !isCustom && !isChild && (
        <Field label={t("label.endpoint_url")}>
          <AppInput
            aria-label={t("label.endpoint_url")}
            placeholder={t("placeholder.endpoint_url")}
            value={form.endpoint_url ?? ""}
            onChange={(event) => patch({ endpoint_url: event.target.value || null })}
            onBlur={() => void editor.saveForm()}
          />
        </Field>
      )}
      {preset && !isCustom && !isChild && form.auth_method === "oauth2" && <OAuthFields editor={editor} />}
      {preset &&
        !isChild &&
        form.auth_method !== "oauth2" &&
        (preset.requires_auth !== false || isCustom) && (
          <Field label={t("label.api_key")}>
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
          </Field>
        )}
      {preset && isChild && !isCustom && (
        <Field label={t("label.api_key")}>
          <div className="inherited-box ty-small">{inherited}</div>
        </Field>
      )}
      {preset &&
        !isCustom &&
        !isChild &&
        (preset.supported_auth_methods?.length ?? 0) > 1 &&
        form.api_format !== "v1" && (
          <Field label={t("label.api_version")}>
            <AppInput
              aria-label={t("label.api_version")}
              placeholder={t("placeholder.api_version")}
              value={form.api_version ?? ""}
              onChange={(event) => patch({ api_version: event.target.value || null })}
              onBlur={() => void editor.saveForm()}
            />
          </Field>
        )}
      {preset && !isCustom && (
        <Field label={t("label.max_completion_tokens")}>
          <AppInput
            type="number"
            min={1}
            max={128000}
            width="sm"
            aria-label={t("label.max_completion_tokens")}
            placeholder={t("placeholder.max_completion_tokens")}
            value={form.max_completion_tokens ?? ""}
            onChange={(event) => {
              const value = Number.parseInt(event.target.value, 10);
              patch({ max_completion_tokens: Number.isFinite(value) && value > 0 ? value : null });
            }}
            onBlur={() => void editor.saveForm()}
          />
        </Field>
      )}
      {preset && !isCustom && preset.provider_class === "local" && <KeepAlive editor={editor} />}
      {preset && <Prompts editor={editor} show={show} />}
      {preset && <Capabilities editor={editor} />}
      <Field label={t("label.connection_name")}>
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
      </Field>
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
      {editing && !inline && (
        <div className="form-buttons">
          <Button onClick={() => void editor.onDone()}>{t("label.done")}</Button>
          <Button variant="secondary" onClick={() => void editor.onCancel()}>
            {t("label.cancel_edit")}
          </Button>
        </div>
      )}
    </div>
  );
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="connection-form__field">
      <FormField label={label} labelVariant="small" layout="vertical" gap={4}>
        {children}
      </FormField>
    </div>
  );
}

/** A text with one "{name}" place, which shows `link` there. */
function withLink(text: string, place: string, link: ReactNode): ReactNode {
  const [before, after] = text.split(place);
  if (after === undefined) return text;
  return (
    <>
      {before}
      {link}
      {after}
    </>
  );
}

function LinkButton({ url, children }: { url: string; children: ReactNode }) {
  return (
    <button
      type="button"
      className="link-btn"
      onClick={() => ipc.openUrl(url).catch((error) => logError("open_url", error))}
    >
      {children}
    </button>
  );
}

export function ApiKeyHelp({ preset }: { preset: ProviderPreset }) {
  const { t } = useApp();
  if (!preset.api_key_help_url) return null;
  return (
    <div className="api-key-help ty-small">
      <p>
        {withLink(
          t("hint.api_key_help"),
          "{url}",
          <LinkButton url={preset.api_key_help_url}>{preset.display_name}</LinkButton>,
        )}
      </p>
      <p>{t("hint.api_key_billing")}</p>
      <p>
        {withLink(
          t("hint.api_key_multiplier"),
          "{terms_url}",
          <LinkButton url={t("about.terms_url")}>{t("label.terms_of_service")}</LinkButton>,
        )}
      </p>
    </div>
  );
}

function ModelField({ editor }: { editor: ConnectionEditor }) {
  const { t } = useApp();
  const { form, preset } = editor;
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useOutsideClick([box], () => setOpen(false), open);
  const sections = modelSuggestionSections(preset, form.model_id ?? "");
  const recommended = preset?.recommended_model;
  return (
    <Field label={t("label.model")}>
      <div className="model-field" ref={box}>
        <div className="model-field__row">
          <AppInput
            aria-label={t("label.model")}
            autoComplete="off"
            placeholder={
              recommended
                ? t("hint.recommended_model").replaceAll("{model}", recommended)
                : t("placeholder.model_id")
            }
            value={form.model_id ?? ""}
            onFocus={() => setOpen(true)}
            onChange={(event) => {
              editor.onModelChange(event.target.value);
              setOpen(true);
            }}
            onBlur={editor.onModelBlur}
          />
          <Tooltip content={t("label.refresh_models")}>
            <Button
              variant="icon"
              aria-label={t("label.refresh_models")}
              disabled={editor.refreshingModels}
              onClick={() => void editor.refreshModels(false)}
            >
              <RefreshCw
                size={13}
                className={editor.refreshingModels ? "spin" : undefined}
                aria-hidden="true"
              />
            </Button>
          </Tooltip>
        </div>
        {open && (
          <SuggestionList
            sections={sections.map((section) => ({
              key: section.key,
              title: t(section.labelKey),
              items: section.models,
            }))}
            current={form.model_id ?? ""}
            onPick={(model) => {
              editor.onModelChange(model);
              setOpen(false);
            }}
          />
        )}
      </div>
    </Field>
  );
}

function ChildPresets({ editor }: { editor: ConnectionEditor }) {
  const { state, t } = useApp();
  const { form, preset } = editor;
  const caps = form.capabilities;
  if (
    !preset?.child_presets.length ||
    !(caps.includes("llm") || caps.includes("vision")) ||
    caps.includes("stt")
  )
    return null;
  const children = state.connections.filter((candidate) => candidate.parent_id === form.connection_id);
  return (
    <div className="child-presets">
      <p className="ty-small form-note">{t("tip.model_mapping")}</p>
      {preset.child_presets.map((child) => (
        <div key={child.preset_id} className="child-presets__row">
          <span className="ty-small">{child.model_id}</span>
          <Button
            variant="secondary"
            disabled={children.some((existing) => existing.model_id === child.model_id)}
            onClick={() => void editor.onCreateChild(child.preset_id)}
          >
            {t(child.label)}
            {child.preset_id === "audio" && <span className="ty-micro"> {t("label.recommended")}</span>}
          </Button>
        </div>
      ))}
    </div>
  );
}

function OAuthFields({ editor }: { editor: ConnectionEditor }) {
  const { t } = useApp();
  const { form, secrets } = editor;
  const stored = editor.editing && editor.hasStoredSecret;
  const secret = (field: "clientId" | "clientSecret" | "appKey", key: string) => (
    <AppInput
      type="password"
      autoComplete="off"
      aria-label={t(key)}
      placeholder={stored && !secrets[field] ? `${shortMask} ${t(key)}` : t(key)}
      value={secrets[field]}
      onChange={(event) => editor.setSecret(field, event.target.value)}
      onBlur={editor.onSecretBlur}
    />
  );
  return (
    <div className="oauth-fields">
      <Field label={t("placeholder.token_url")}>
        <AppInput
          aria-label={t("placeholder.token_url")}
          placeholder={t("placeholder.token_url")}
          value={form.token_url ?? ""}
          onChange={(event) => editor.setForm({ ...editor.latest(), token_url: event.target.value || null })}
          onBlur={() => void editor.saveForm()}
        />
      </Field>
      {secret("clientId", "placeholder.client_id")}
      {secret("clientSecret", "placeholder.client_secret")}
      {secret("appKey", "placeholder.app_key")}
    </div>
  );
}

function KeepAlive({ editor }: { editor: ConnectionEditor }) {
  const { t } = useApp();
  const { form } = editor;
  const [feedback, setFeedback] = useState<"success" | "error" | null>(null);
  const minutes = form.keep_alive_minutes ?? 0;
  const unload = () =>
    ipc.unloadOllamaModel(form.connection_id as string).then(
      () => setFeedback("success"),
      (error) => {
        logError("Failed to unload model", error);
        setFeedback("error");
      },
    );
  useEffect(() => {
    if (!feedback) return;
    const timer = setTimeout(() => setFeedback(null), 3000);
    return () => clearTimeout(timer);
  }, [feedback]);
  return (
    <Field label={t("label.keep_alive_minutes")}>
      <div className="keep-alive">
        <AppInput
          type="number"
          min={0}
          max={1440}
          width="xs"
          aria-label={t("label.keep_alive_minutes")}
          value={String(minutes)}
          onChange={(event) => {
            const value = Number.parseInt(event.target.value, 10);
            editor.setForm({ ...editor.latest(), keep_alive_minutes: Number.isFinite(value) ? value : 0 });
          }}
          onBlur={() => void editor.saveForm()}
        />
        <span className="ty-small">
          {t(minutes === 0 ? "label.keep_alive_infinite" : "label.keep_alive_unit")}
        </span>
        {editor.editing && form.connection_id && (
          <Button variant="secondary" onClick={() => void unload()}>
            {t("button.unload_model")}
          </Button>
        )}
        {feedback && (
          <span
            className={`ty-small ${feedback === "success" ? "text-success" : "text-error"}`}
            role="status"
          >
            {t(feedback === "success" ? "toast.model_unloaded" : "toast.unload_model_failed")}
          </span>
        )}
      </div>
      <p className="ty-small form-note">{t("hint.keep_alive_minutes")}</p>
    </Field>
  );
}

type PromptField =
  | "system_prompt"
  | "system_prompt_transcribe"
  | "system_prompt_promptbar"
  | "system_prompt_chat"
  | "transcription_hint";

function Prompts({ editor, show }: { editor: ConnectionEditor; show: ReturnType<typeof promptVisibility> }) {
  const { t } = useApp();
  const { form } = editor;
  const mainField: PromptField = show.transcribe ? "system_prompt_transcribe" : "system_prompt";
  const mainDefault = show.transcribe
    ? t("prompt.audio_transcription")
    : show.audioModel
      ? t("prompt.audio_instruct")
      : t("default.system_prompt");

  /** Writes one prompt when its text changed; an empty text removes it. */
  const savePrompt = (field: PromptField, text: string) => {
    const current = editor.latest();
    if (!current.connection_id || (current[field] ?? "") === text) return;
    const next = { ...current };
    if (text) next[field] = text;
    else delete next[field];
    editor.setForm(next);
    void editor.saveForm(next);
  };
  const area = (field: PromptField, placeholderKey: string, rows: number) => (
    <TextArea
      // Drawn afresh with the stored text after every saved change and mode switch.
      key={`${field}:${form[field] ?? ""}`}
      rows={rows}
      aria-label={t(placeholderKey)}
      placeholder={t(placeholderKey)}
      defaultValue={form[field] ?? ""}
      onBlur={(event) => savePrompt(field, event.target.value)}
    />
  );
  const reset = (field: PromptField, text: string) => (
    <button type="button" className="link-btn ty-small" onClick={() => savePrompt(field, text)}>
      {t("label.reset_prompt")}
    </button>
  );
  const chooseMode = (mode: AudioMode) => {
    if ((mode === "instruct" && show.speechOnly) || (show.transcribe ? "transcribe" : "instruct") === mode)
      return;
    const next = { ...editor.latest(), audio_mode: mode };
    editor.setForm(next);
    void editor.saveForm(next);
  };

  return (
    <>
      {show.systemPrompt && (
        <Field label={t("label.system_prompt")}>
          <div className="prompt-block">
            <div className="prompt-block__tools">
              {show.switchShown && (
                <div className="mode-toggle">
                  <Button
                    variant="segment"
                    active={!show.transcribe}
                    disabled={show.speechOnly}
                    onClick={() => chooseMode("instruct")}
                  >
                    {t("label.audio_mode_instruct")}
                  </Button>
                  <Button variant="segment" active={show.transcribe} onClick={() => chooseMode("transcribe")}>
                    {t("label.audio_mode_transcribe")}
                  </Button>
                </div>
              )}
              {reset(mainField, mainDefault)}
            </div>
            {area(mainField, "placeholder.system_prompt", 4)}
          </div>
        </Field>
      )}
      {show.textPrompts && (
        <>
          <Field label={t("label.system_prompt_promptbar")}>
            <div className="prompt-block">
              <div className="prompt-block__tools">
                {reset("system_prompt_promptbar", t("default.system_prompt_promptbar"))}
              </div>
              {area("system_prompt_promptbar", "placeholder.system_prompt_promptbar", 4)}
            </div>
          </Field>
          <Field label={t("label.system_prompt_chat")}>
            <div className="prompt-block">
              <div className="prompt-block__tools">
                {reset("system_prompt_chat", t("default.system_prompt_chat"))}
              </div>
              {area("system_prompt_chat", "placeholder.system_prompt_chat", 4)}
            </div>
          </Field>
        </>
      )}
      {show.transcriptionHint && (
        <Field label={t("label.transcription_hint")}>
          {area("transcription_hint", "placeholder.transcription_hint", 2)}
        </Field>
      )}
    </>
  );
}

function Capabilities({ editor }: { editor: ConnectionEditor }) {
  const { t } = useApp();
  const { form } = editor;
  const selected = (capability: Capability) => form.capabilities.includes(capability);
  return (
    <div className="capability-rows">
      {capabilityOrder.map((capability) => {
        const label = t(capabilityLabelKeys[capability]);
        const isDefault = form.default_for.includes(capability);
        const tip = t(isDefault ? "tooltip.is_default" : "tooltip.set_default");
        return (
          <div key={capability} className="capability-row">
            <span className="capability-row__label">
              {selected(capability) && (
                <DefaultStar
                  on={isDefault}
                  tip={tip}
                  size={12}
                  disabled={editor.isFirstForCapability(capability)}
                  onToggle={() => void editor.onDefaultToggle(capability)}
                />
              )}
              <span className="ty-small">{label}</span>
            </span>
            <ToggleSwitch
              checked={selected(capability)}
              label={label}
              onChange={(on) => editor.onCapabilityToggle(capability, on)}
            />
          </div>
        );
      })}
      {(["stt", "vision"] as const).filter(selected).map((capability) => (
        <p key={capability} className="ty-small form-note">
          {t("hint.capability_model").replaceAll("{capability}", t(capabilityLabelKeys[capability]))}
        </p>
      ))}
    </div>
  );
}

function CustomFields({ editor }: { editor: ConnectionEditor }) {
  const { t } = useApp();
  const [open, setOpen] = useState(false);
  const fields = editor.form.custom_fields ?? [];
  const stored = editor.editing;
  const change = (index: number, update: Partial<CustomField>) =>
    editor.onCustomFieldsChange(fields.map((field, at) => (at === index ? { ...field, ...update } : field)));
  const typed = (index: number, update: Partial<CustomField>) =>
    editor.setForm({
      ...editor.latest(),
      custom_fields: fields.map((field, at) => (at === index ? { ...field, ...update } : field)),
    });
  return (
    <div className="custom-fields">
      <button type="button" className="link-btn ty-small" aria-expanded={open} onClick={() => setOpen(!open)}>
        {t("label.custom_fields")} ({fields.length}) {open ? "▲" : "▼"}
      </button>
      {open && (
        <>
          <p className="ty-small form-note">{t("hint.custom_fields")}</p>
          {fields.map((field, index) => (
            // Rows have no identity of their own but their place.
            <div key={index} className="custom-fields__row">
              <AppInput
                aria-label={t("placeholder.field_name")}
                placeholder={t("placeholder.field_name")}
                value={field.name}
                onChange={(event) => typed(index, { name: event.target.value })}
                onBlur={() => void editor.saveForm()}
              />
              <AppInput
                type={field.is_secret ? "password" : "text"}
                autoComplete="off"
                aria-label={t("placeholder.field_value")}
                placeholder={
                  field.is_secret && stored && !field.value ? shortMask : t("placeholder.field_value")
                }
                value={field.value}
                onChange={(event) => {
                  if (field.is_secret) editor.markFieldSecretDirty(field.name);
                  typed(index, { value: event.target.value });
                }}
                onBlur={() => (field.is_secret ? editor.onCustomFieldSecretBlur() : void editor.saveForm())}
              />
              <CompactSelect
                aria-label={t("label.transport_header")}
                value={field.transport}
                onChange={(event) =>
                  change(index, { transport: event.target.value as CustomField["transport"] })
                }
              >
                <option value="header">{t("label.transport_header")}</option>
                <option value="query">{t("label.transport_query")}</option>
                <option value="body">{t("label.transport_body")}</option>
              </CompactSelect>
              <label className="ty-small custom-fields__secret">
                <input
                  type="checkbox"
                  checked={field.is_secret}
                  onChange={(event) => change(index, { is_secret: event.target.checked, value: "" })}
                />
                {t("label.secret")}
              </label>
              <Button
                variant="icon"
                aria-label={t("label.delete")}
                onClick={() => editor.onCustomFieldsChange(fields.filter((_, at) => at !== index))}
              >
                <X size={12} aria-hidden="true" />
              </Button>
            </div>
          ))}
          <Button
            variant="secondary"
            onClick={() =>
              editor.onCustomFieldsChange([
                ...fields,
                { name: "", value: "", transport: "header", is_secret: false },
              ])
            }
          >
            {t("label.add_field")}
          </Button>
        </>
      )}
    </div>
  );
}

function TestConnection({ editor, custom }: { editor: ConnectionEditor; custom: boolean }) {
  const { t } = useApp();
  const [testing, setTesting] = useState(false);
  const [result, setResult] = useState<ConnectionTestResult | null>(null);
  const [message, setMessage] = useState(() => t("placeholder.test_message"));
  const [seconds, setSeconds] = useState(0);
  useEffect(() => {
    if (!testing) return;
    setSeconds(0);
    const timer = setInterval(() => setSeconds((count) => count + 1), 1000);
    return () => clearInterval(timer);
  }, [testing]);
  const run = async () => {
    setTesting(true);
    setResult(null);
    try {
      setResult(await editor.onTestConnection(custom ? message || null : null));
    } finally {
      setTesting(false);
    }
  };
  return (
    <div className="connection-test">
      {custom && (
        <AppInput
          aria-label={t("placeholder.test_message")}
          placeholder={t("placeholder.test_message")}
          value={message}
          onChange={(event) => setMessage(event.target.value)}
        />
      )}
      <Button className="connection-test__button" busy={testing} onClick={() => void run()}>
        {testing
          ? `${t("label.testing_connection")}${seconds > 0 ? ` (${seconds}s)` : ""}`
          : t("label.test_connection")}
      </Button>
      {result && (
        <div
          className={`connection-test__result ty-small ${result.success ? "text-success" : "text-error"}`}
          role="status"
        >
          {result.success ? "✔ OK" : `\u2718 ${result.error}`}
          {result.success && result.response && (
            <pre className="connection-test__response">{result.response}</pre>
          )}
        </div>
      )}
    </div>
  );
}

function TokenUsage({ connectionId }: { connectionId: string }) {
  const { t } = useApp();
  const [stats, setStats] = useState<ConnectionTokenStats | null>(null);
  useEffect(() => {
    let live = true;
    ipc.getConnectionTokenStats().then(
      (all) => live && setStats(all[connectionId] ?? null),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [connectionId]);
  const shown = stats && stats.total_tokens > 0;
  return (
    <div className="token-usage ty-small">
      {t("label.token_usage")}:{" "}
      {shown ? (
        <>
          {stats.total_prompt_tokens}+{stats.total_completion_tokens}={stats.total_tokens}{" "}
          {t("label.unit_tok")}{" "}
          <button
            type="button"
            className="link-btn"
            onClick={() => void ipc.resetConnectionTokenStats(connectionId).then(() => setStats(null))}
          >
            {t("label.token_reset")}
          </button>
        </>
      ) : (
        t("label.token_none")
      )}
    </div>
  );
}
