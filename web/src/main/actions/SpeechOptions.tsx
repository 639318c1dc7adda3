import { Plus, X } from "lucide-react";
import { useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { logError } from "../../runtime/log";
import type { ActionDefinition, SttConfig } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { FormField } from "../../widgets/FormField";
import { AppInput, CompactSelect } from "../../widgets/inputs";
import { Text } from "../../widgets/Text";
import { Tooltip } from "../../widgets/Tooltip";
import { AudioOptionsForm } from "../shared/AudioOptionsForm";
import {
  type AudioChange,
  type AudioScope,
  changeWrites,
  fallbackModelSuggestions,
  isLocalOverride,
  scopeConnection,
  shownValues,
  toggleChange,
} from "../shared/AudioScopes";
import { useMicrophones } from "../speech/useMicrophones";
import { Segments } from "./Segments";
import { isAudioModel, presetOf, speechConnectionOf } from "./speechRules";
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

/** The recording quality of one action: the global options, or its own copy of them. */
function ActionAudioOptions({ action, edit }: { action: ActionDefinition; edit: ActionEdit }) {
  const { t, state } = useApp();
  const microphones = useMicrophones();
  const settings = state.settings;
  if (!settings) return null;
  const scope: AudioScope = { kind: "action", action };
  // These saves wait for the core's own "refresh"; a refusal is only written down.
  const save = (change: AudioChange) => {
    const [write] = changeWrites(scope, change, settings);
    if (write && "action" in write)
      void edit(
        { stt_config: write.action.stt_config },
        { refresh: false, onFailure: (error) => logError("Action audio save failed", error) },
      );
  };
  return (
    <div className="editor-row">
      <Text variant="small">{t("label.stt_audio_settings_action")}</Text>
      <AudioOptionsForm
        config={shownValues(scope, settings)}
        onChange={save}
        micDevices={microphones}
        showGlobalToggle
        isLocalOverride={isLocalOverride(scope, settings)}
        onToggleGlobal={(toGlobal) => save(toggleChange(toGlobal, settings))}
        actionCardStyle
        fallbackHelp={fallbackModelSuggestions(
          scopeConnection(scope, settings, state.connections),
          state.providers,
        )}
      />
    </div>
  );
}
