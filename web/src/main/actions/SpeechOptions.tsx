import { Plus, X } from "lucide-react";
import { useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { logError } from "../../runtime/log";
import type { ActionDefinition, AudioOptions, SttConfig } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { FormField } from "../../widgets/FormField";
import { AppInput, CompactSelect } from "../../widgets/inputs";
import { ToggleSwitch } from "../../widgets/ToggleSwitch";
import { Tooltip } from "../../widgets/Tooltip";
import { Segments } from "./Segments";
import {
  audioKeys,
  fallbackSuggestions,
  globalAudio,
  hasAudioOverride,
  isAudioModel,
  presetOf,
  shownAudio,
  speechConnectionOf,
} from "./speechRules";
import { Toggle } from "./TriggerSection";
import type { ActionEdit } from "./useActionRecord";

const customEntry = "__custom__";

/** A speech action's recording type, languages, translation and recording quality. */
export function SpeechOptions({ action, edit }: { action: ActionDefinition; edit: ActionEdit }) {
  const { t, state } = useApp();
  const config = action.stt_config as SttConfig;
  const connection = speechConnectionOf(action, state.connections, state.settings);
  const preset = presetOf(connection, state.providers);
  const audioMode = action.audio_mode ?? connection?.audio_mode ?? null;
  const languages = config.stt_languages ?? [];
  const input = config.selected_input_language || languages[0]?.code || "";
  const output = config.stt_output_language;
  const saveConfig = (change: Partial<SttConfig>) => edit({ stt_config: { ...config, ...change } });

  return (
    <section className="editor-subsection" data-tour-id="settings-stt-config">
      <h4 className="ty-body-sm editor-subsection__title">{t("label.stt_config_section")}</h4>
      {isAudioModel(connection, preset) && audioMode && (
        <Segments
          label={t("label.stt_record_type")}
          value={audioMode === "transcribe" ? "transcribe" : "instruct"}
          segments={[
            {
              value: "instruct",
              label: t("label.audio_mode_instruct"),
              tooltip: t("tooltip.audio_mode_instruct"),
            },
            {
              value: "transcribe",
              label: t("label.audio_mode_transcribe"),
              tooltip: t("tooltip.audio_mode_transcribe"),
            },
          ]}
          onChange={(mode) => mode !== action.audio_mode && void edit({ audio_mode: mode })}
        />
      )}
      <div className="editor-row">
        <span className="ty-small editor-row__label">{t("label.stt_languages_action")}</span>
        <div className="language-tags">
          {languages.map((language) => {
            const isOutput = language.code === output && output !== "";
            const isInput = language.code === input;
            return (
              <span
                key={language.code}
                className={`language-tag${isOutput ? " is-output" : isInput ? " is-active" : ""}`}
              >
                <button
                  type="button"
                  className="language-tag__pick ty-small"
                  aria-pressed={isInput}
                  onClick={() =>
                    !isInput &&
                    void saveConfig({
                      selected_input_language: language.code,
                      ...(isOutput ? { stt_output_language: "" } : {}),
                    })
                  }
                >
                  <strong>{language.code.toUpperCase()}</strong> {language.name}
                </button>
                <Tooltip content={t("label.delete")}>
                  <button
                    type="button"
                    className="language-tag__remove"
                    aria-label={`${t("label.delete")} ${language.name}`}
                    onClick={() =>
                      void saveConfig({
                        stt_languages: languages.filter((entry) => entry.code !== language.code),
                      })
                    }
                  >
                    <X size={11} aria-hidden="true" />
                  </button>
                </Tooltip>
              </span>
            );
          })}
          <AddLanguage
            taken={languages.map((entry) => entry.code)}
            onAdd={(code, name) => void saveConfig({ stt_languages: [...languages, { code, name }] })}
          />
        </div>
      </div>
      {preset?.provider_class !== "local" && (
        <div className="editor-row">
          <FormField label={t("label.stt_output_language_action")} labelVariant="small">
            <CompactSelect
              aria-label={t("label.stt_output_language_action")}
              value={output}
              onChange={(event) => void saveConfig({ stt_output_language: event.target.value })}
            >
              <option value="">{t("label.stt_output_none")}</option>
              {languages
                .filter((language) => language.code !== "all")
                .map((language) => (
                  <option key={language.code} value={language.code}>
                    {language.name} ({language.code.toUpperCase()})
                  </option>
                ))}
            </CompactSelect>
          </FormField>
        </div>
      )}
      <ActionAudioOptions action={action} edit={edit} />
    </section>
  );
}

function AddLanguage({ taken, onAdd }: { taken: string[]; onAdd: (code: string, name: string) => void }) {
  const { t, state } = useApp();
  const [open, setOpen] = useState(false);
  const [code, setCode] = useState("");
  const [name, setName] = useState("");
  const close = () => {
    setOpen(false);
    setCode("");
    setName("");
  };
  if (!open)
    return (
      <button type="button" className="language-tag language-tag--add ty-small" onClick={() => setOpen(true)}>
        <Plus size={11} aria-hidden="true" /> {t("label.add_language")}
      </button>
    );
  const curated = (state.settings?.curated_stt_languages ?? []).filter(
    (entry) => !taken.includes(entry.code),
  );
  return (
    <div className="add-language">
      <CompactSelect
        aria-label={t("label.add_language")}
        defaultValue=""
        onChange={(event) => {
          const chosen = curated.find((entry) => entry.code === event.target.value);
          setCode(chosen?.code ?? "");
          setName(chosen?.name ?? "");
        }}
      >
        <option value="">-- {t("label.add_language")} --</option>
        {curated.map((entry) => (
          <option key={entry.code} value={entry.code}>
            {entry.name} ({entry.code.toUpperCase()})
          </option>
        ))}
        <option value={customEntry}>{t("label.custom_language")}</option>
      </CompactSelect>
      <AppInput
        width="xs"
        aria-label={t("placeholder.language_code")}
        placeholder={t("placeholder.language_code")}
        value={code}
        maxLength={5}
        onChange={(event) => setCode(event.target.value.toLowerCase().slice(0, 5))}
      />
      <AppInput
        width="sm"
        aria-label={t("placeholder.language_name")}
        placeholder={t("placeholder.language_name")}
        value={name}
        onChange={(event) => setName(event.target.value)}
      />
      <Button
        disabled={!code.trim() || !name.trim()}
        onClick={() => {
          if (taken.includes(code.trim())) return;
          onAdd(code.trim(), name.trim());
          close();
        }}
      >
        {t("label.save")}
      </Button>
      <Button variant="secondary" onClick={close}>
        {t("label.cancel")}
      </Button>
    </div>
  );
}

const sampleRates = [16000, 24000, 32000, 48000];
const retryCounts = [0, 1, 2, 3, 4, 5];

/** The recording quality of one action: the global options, or its own copy of them. */
function ActionAudioOptions({ action, edit }: { action: ActionDefinition; edit: ActionEdit }) {
  const { t, state } = useApp();
  const config = action.stt_config as SttConfig;
  const own = hasAudioOverride(config);
  const shown = shownAudio(config, state.settings);
  const microphones = useMicrophones(own);
  const connection = speechConnectionOf(action, state.connections, state.settings);
  const preset = presetOf(connection, state.providers);
  const suggestions = fallbackSuggestions(connection, preset);
  const listId = `${action.id}-fallbacks`;

  // These saves wait for the core's own "refresh"; a refusal is only written down.
  const save = (next: SttConfig) =>
    edit(
      { stt_config: next },
      { refresh: false, onFailure: (error) => logError("Action audio save failed", error) },
    );
  const change = (patch: AudioOptions) => void save({ ...config, ...patch });
  const useGlobal = (on: boolean) => {
    const next: SttConfig = { ...config };
    for (const key of audioKeys) delete next[key];
    void save(on ? next : { ...next, ...globalAudio(state.settings) });
  };
  const retryOptions = () =>
    retryCounts.map((count) => (
      <option key={count} value={count}>
        {count === 0 ? t("label.stt_retry_off") : count}
      </option>
    ));
  const fallbackPlaceholder = preset?.stt_fallback_model
    ? `${preset.stt_fallback_model} ${t("label.stt_fallback_auto_suffix")}`
    : t("placeholder.stt_fallback_model");
  const fallbackRetries = shown.stt_fallback_model
    ? (shown.stt_fallback_retry_count ?? 1)
    : (preset?.stt_fallback_retry_count ?? 1);

  return (
    <div className="audio-options">
      <div className="editor-row">
        <FormField label={t("label.stt_audio_settings_action")} labelVariant="small">
          <span className="editor-inline">
            <span className="ty-small">{t("label.use_global_audio")}</span>
            <ToggleSwitch checked={!own} onChange={useGlobal} label={t("label.use_global_audio")} />
          </span>
        </FormField>
      </div>
      {own && (
        <div className="audio-options__fields">
          {microphones.length >= 2 && (
            <Select
              label={t("label.stt_microphone")}
              value={shown.preferred_microphone_id ?? ""}
              onChange={(value) => change({ preferred_microphone_id: value || undefined })}
            >
              <option value="">{t("label.default_microphone")}</option>
              {microphones.map((device) => (
                <option key={device.deviceId} value={device.deviceId}>
                  {device.label || device.deviceId}
                </option>
              ))}
            </Select>
          )}
          <Select
            label={t("label.audio_sample_rate")}
            value={String(shown.sample_rate ?? 16000)}
            onChange={(value) => change({ sample_rate: Number(value) })}
          >
            {sampleRates.map((rate) => (
              <option key={rate} value={rate}>
                {t(
                  rate === 16000 ? "label.audio_sample_rate_recommended" : "label.audio_sample_rate_option",
                ).replaceAll("{rate}", String(rate))}
              </option>
            ))}
          </Select>
          <Toggle
            label={t("label.noise_suppression")}
            hint={t("label.noise_suppression_desc")}
            checked={shown.noise_suppression ?? false}
            onChange={(on) => change({ noise_suppression: on })}
          />
          <Toggle
            label={t("label.echo_cancellation")}
            hint={t("label.echo_cancellation_desc")}
            checked={shown.echo_cancellation ?? false}
            onChange={(on) => change({ echo_cancellation: on })}
          />
          <Toggle
            label={t("label.auto_gain_control")}
            hint={t("label.auto_gain_control_desc")}
            checked={shown.auto_gain_control ?? true}
            onChange={(on) => change({ auto_gain_control: on })}
          />
          <Select
            label={t("label.stt_retry_count")}
            value={String(shown.stt_retry_count ?? 3)}
            onChange={(value) => change({ stt_retry_count: Number(value) })}
          >
            {retryOptions()}
          </Select>
          <Toggle
            label={t("label.stt_unwrap_json")}
            checked={shown.stt_unwrap_json ?? true}
            onChange={(on) => change({ stt_unwrap_json: on })}
          />
          <div className="editor-row">
            <FormField
              label={t("label.stt_fallback_model")}
              labelVariant="small"
              labelTooltip={t("tooltip.stt_fallback_model")}
            >
              <AppInput
                width="md"
                list={suggestions.length ? listId : undefined}
                aria-label={t("label.stt_fallback_model")}
                placeholder={fallbackPlaceholder}
                value={shown.stt_fallback_model ?? ""}
                onChange={(event) => change({ stt_fallback_model: event.target.value || undefined })}
              />
              {suggestions.length > 0 && (
                <datalist id={listId}>
                  {suggestions.map((model) => (
                    <option key={model} value={model} label={preset?.display_name || preset?.provider_id} />
                  ))}
                </datalist>
              )}
            </FormField>
          </div>
          {(shown.stt_fallback_model || preset?.stt_fallback_model) && (
            <Select
              label={t("label.stt_fallback_retry_count")}
              value={String(fallbackRetries)}
              onChange={(value) => change({ stt_fallback_retry_count: Number(value) })}
            >
              {retryOptions()}
            </Select>
          )}
        </div>
      )}
    </div>
  );
}

function Select({
  label,
  value,
  onChange,
  children,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  children: React.ReactNode;
}) {
  return (
    <div className="editor-row">
      <FormField label={label} labelVariant="small">
        <CompactSelect aria-label={label} value={value} onChange={(event) => onChange(event.target.value)}>
          {children}
        </CompactSelect>
      </FormField>
    </div>
  );
}

/** The system's microphones, asked for only while the action's own options are shown. */
function useMicrophones(wanted: boolean): MediaDeviceInfo[] {
  const [devices, setDevices] = useState<MediaDeviceInfo[]>([]);
  useEffect(() => {
    if (!wanted || !navigator.mediaDevices?.enumerateDevices) return;
    let gone = false;
    navigator.mediaDevices
      .enumerateDevices()
      .then(
        (all) =>
          !gone &&
          setDevices(all.filter((device) => device.kind === "audioinput" && device.deviceId !== "default")),
      )
      .catch((error) => logError("[Recording] enumerateDevices", error));
    return () => {
      gone = true;
    };
  }, [wanted]);
  return devices;
}
