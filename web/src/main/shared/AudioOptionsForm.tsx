import { type ReactNode, useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { FormField } from "../../widgets/FormField";
import { AppInput, CompactSelect } from "../../widgets/inputs";
import { SuggestionList } from "../../widgets/SuggestionList";
import { ToggleSwitch } from "../../widgets/ToggleSwitch";
import { useOutsideClick } from "../../widgets/useOutsideClick";
import { type AudioChange, type AudioValues, type FallbackHelp, shownFallbackRetries } from "./AudioScopes";
import type { Microphone } from "./capture";

const sampleRates = [16000, 24000, 32000, 48000];
const retryCounts = [0, 1, 2, 3, 4, 5];

export interface AudioOptionsFormProps {
  config: AudioValues;
  onChange: (change: AudioChange) => void;
  micDevices: Microphone[];
  showGlobalToggle: boolean;
  isLocalOverride: boolean;
  onToggleGlobal?: (toGlobal: boolean) => void;
  actionCardStyle?: boolean;
  fallbackHelp: FallbackHelp;
  /** Rows that only the global scope has, drawn last. */
  children?: ReactNode;
}

/** The recording and transcription options of one scope; in a scope, only while it sets its own. */
export function AudioOptionsForm(props: AudioOptionsFormProps) {
  const { t } = useApp();
  const { config, onChange, micDevices, showGlobalToggle, isLocalOverride, fallbackHelp } = props;
  const small = props.actionCardStyle ? "audio-form--card" : "";
  const shown = !showGlobalToggle || isLocalOverride;
  const micShown = micDevices.length >= (showGlobalToggle ? 2 : 1);
  const smart = fallbackHelp.smartDefault;
  const retries = (value: number) => (value === 0 ? t("label.stt_retry_off") : String(value));

  const row = (label: string, control: ReactNode, hint?: string) => (
    <div className="settings-row">
      <FormField label={label} hint={hint}>
        {control}
      </FormField>
    </div>
  );
  const toggle = (
    key: "noise_suppression" | "echo_cancellation" | "auto_gain_control" | "stt_unwrap_json",
    label: string,
    hint?: string,
  ) =>
    row(
      label,
      <ToggleSwitch
        label={label}
        checked={config[key] === true}
        onChange={(on) => onChange({ [key]: on })}
      />,
      hint,
    );
  const countSelect = (
    key: "stt_retry_count" | "stt_fallback_retry_count",
    label: string,
    value: number,
    hint: string,
  ) =>
    row(
      label,
      <CompactSelect
        aria-label={label}
        value={String(value)}
        onChange={(event) => onChange({ [key]: Number(event.target.value) })}
      >
        {retryCounts.map((count) => (
          <option key={count} value={count}>
            {retries(count)}
          </option>
        ))}
      </CompactSelect>,
      hint,
    );

  return (
    <div className={`settings-panel audio-form ${small}`.trim()}>
      {showGlobalToggle &&
        row(
          t("label.use_global_audio"),
          <ToggleSwitch
            label={t("label.use_global_audio")}
            checked={!isLocalOverride}
            onChange={(on) => props.onToggleGlobal?.(on)}
          />,
          t("tooltip.use_global_audio"),
        )}
      {shown && (
        <>
          {micShown &&
            row(
              t("label.stt_microphone"),
              <CompactSelect
                aria-label={t("label.stt_microphone")}
                value={config.preferred_microphone_id ?? ""}
                onChange={(event) => onChange({ preferred_microphone_id: event.target.value || null })}
              >
                <option value="">{t("label.default_microphone")}</option>
                {micDevices.map((microphone) => (
                  <option key={microphone.deviceId} value={microphone.deviceId}>
                    {microphone.label}
                  </option>
                ))}
              </CompactSelect>,
            )}
          {row(
            t("label.audio_sample_rate"),
            <CompactSelect
              aria-label={t("label.audio_sample_rate")}
              value={String(config.sample_rate ?? 16000)}
              onChange={(event) => onChange({ sample_rate: Number(event.target.value) })}
            >
              {sampleRates.map((rate) => (
                <option key={rate} value={rate}>
                  {t(
                    rate === 16000 ? "label.audio_sample_rate_recommended" : "label.audio_sample_rate_option",
                  ).replaceAll("{rate}", String(rate))}
                </option>
              ))}
            </CompactSelect>,
          )}
          {toggle("noise_suppression", t("label.noise_suppression"))}
          {toggle("echo_cancellation", t("label.echo_cancellation"))}
          {toggle("auto_gain_control", t("label.auto_gain_control"))}
          {countSelect(
            "stt_retry_count",
            t("label.stt_retry_count"),
            config.stt_retry_count ?? 3,
            t("tooltip.stt_retry_count"),
          )}
          {toggle("stt_unwrap_json", t("label.stt_unwrap_json"), t("tooltip.stt_unwrap_json"))}
          {row(
            t("label.stt_fallback_model"),
            <FallbackModelField
              value={config.stt_fallback_model ?? ""}
              placeholder={
                smart && !config.stt_fallback_model
                  ? `${smart.model} ${t("label.stt_fallback_auto_suffix")}`
                  : t("placeholder.stt_fallback_model")
              }
              label={t("label.stt_fallback_model")}
              sections={fallbackHelp.sections}
              onChange={(model) => onChange({ stt_fallback_model: model || null })}
            />,
            t("tooltip.stt_fallback_model"),
          )}
          {(config.stt_fallback_model || smart) &&
            countSelect(
              "stt_fallback_retry_count",
              t("label.stt_fallback_retry_count"),
              shownFallbackRetries(config, smart),
              t("tooltip.stt_fallback_retry_count"),
            )}
          {props.children}
        </>
      )}
    </div>
  );
}

function FallbackModelField({
  value,
  placeholder,
  label,
  sections,
  onChange,
}: {
  value: string;
  placeholder: string;
  label: string;
  sections: FallbackHelp["sections"];
  onChange: (model: string) => void;
}) {
  const [open, setOpen] = useState(false);
  // The field keeps what is typed while the stored value catches up with it.
  const [text, setText] = useState(value);
  useEffect(() => setText(value), [value]);
  const box = useRef<HTMLDivElement>(null);
  useOutsideClick([box], () => setOpen(false), open);
  const report = (model: string) => {
    setText(model);
    onChange(model);
  };
  return (
    <div className="model-field" ref={box}>
      <AppInput
        aria-label={label}
        autoComplete="off"
        value={text}
        placeholder={placeholder}
        size={placeholder?.length}
        onFocus={() => setOpen(true)}
        onChange={(event) => {
          report(event.target.value);
          setOpen(true);
        }}
      />
      {open && (
        <SuggestionList
          sections={sections.map((section) => ({
            key: section.title,
            title: section.title,
            items: section.models,
          }))}
          current={text}
          onPick={(model) => {
            report(model);
            setOpen(false);
          }}
        />
      )}
    </div>
  );
}
