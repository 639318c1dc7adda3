import { Check, Star, X } from "lucide-react";
import { type ReactNode, useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import { pendingServerVariant } from "../../runtime/pendingServerVariant";
import type { ProviderPreset, SttLanguage, WhisperServerVariant } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { AppInput, CompactSelect } from "../../widgets/inputs";
import { Modal } from "../../widgets/Modal";
import { ApiKeyHelp } from "../connections/ApiKeyHelp";
import { listedTextModels } from "../connections/connectionRules";
import type { WizardProps } from "../shellContext";
import { SpeechServerPanel } from "../speech/SpeechServerPanel";
import {
  audioProvidersOf,
  createChildren,
  type DefaultsGroup,
  defaultsGroups,
  keyFromClipboard,
  needsDefaultsChoice,
  testAndSave,
  type WizardResult,
} from "./wizardFlow";

type Step = 1 | 2 | 3 | 4 | 5 | 6 | 7;
const customModel = "__custom__";
const clipboardPollMs = 1000;

/** Leads a new user from no connection to a tested one, and to the defaults when several compete. */
export function SetupWizard({ mode: initialMode, onCompleted, onDismissed }: WizardProps) {
  const { state, t, refreshData, updateSetting } = useApp();
  const { providers, connections } = state;
  const [mode, setMode] = useState(initialMode);
  const [step, setStep] = useState<Step>(initialMode === "audio" ? 3 : 1);
  const [preset, setPreset] = useState<ProviderPreset | null>(null);
  const [endpointUrl, setEndpointUrl] = useState("");
  const [apiKey, setApiKey] = useState("");
  const [modelId, setModelId] = useState("");
  const [custom, setCustom] = useState(false);
  const [testing, setTesting] = useState(false);
  const [result, setResult] = useState<WizardResult | null>(null);
  const [pendingId, setPendingId] = useState<string | null>(null);
  const [cameBack, setCameBack] = useState(false);
  const [previousName, setPreviousName] = useState("");
  const [languages, setLanguages] = useState<SttLanguage[]>([]);
  const [osLanguage, setOsLanguage] = useState<SttLanguage | null>(null);
  const [languageDone, setLanguageDone] = useState(false);
  // Until the languages are known the first screen stays empty, so that the welcome never shows only to be
  // replaced by the language offer.
  const [languagesKnown, setLanguagesKnown] = useState(initialMode !== "full");
  const [switching, setSwitching] = useState(false);
  const [speechStepSeen, setSpeechStepSeen] = useState(false);
  const [speechInstalled, setSpeechInstalled] = useState(false);
  const [recommendedVariant, setRecommendedVariant] = useState<WhisperServerVariant>("cpu");

  useEffect(() => {
    ipc.whisperGetStatus().then(
      (status) => setSpeechInstalled(status.installed),
      () => {},
    );
    ipc.whisperDetectGpu().then(
      (gpu) => setRecommendedVariant(gpu.recommended_variant),
      () => {},
    );
    ipc
      .refreshModelCatalog()
      .then(() => refreshData())
      .catch(() => {});
    if (initialMode !== "full") return;
    Promise.all([ipc.getOsLocale(), ipc.getAvailableLanguages(), ipc.getSettings()]).then(
      ([locale, available, settings]) => {
        setLanguagesKnown(true);
        if ((settings.app.language ?? "en") !== "en") return setLanguageDone(true);
        setLanguages(available);
        setOsLanguage(available.find((language) => language.code === locale) ?? null);
      },
      () => {
        setLanguagesKnown(true);
        setLanguageDone(true);
      },
    );
  }, [initialMode, refreshData]);

  const audioProviders = audioProvidersOf(providers);
  const clearForm = () => {
    setPreset(null);
    setApiKey("");
    setModelId("");
    setEndpointUrl("");
    setCustom(false);
    setResult(null);
  };
  const dropPending = async () => {
    if (pendingId) await ipc.deleteConnection(pendingId).catch(() => {});
    setPendingId(null);
  };
  const dismiss = async () => {
    await dropPending();
    await updateSetting({ setup_wizard_dismissed: true }).catch(() => {});
    onDismissed();
  };
  const defaultsRoutine = () => (needsDefaultsChoice(state.connections) ? setStep(7) : onCompleted());
  const finish = () => {
    const hasSpeech = state.connections.some((connection) => connection.capabilities.includes("stt"));
    if (!hasSpeech && audioProviders.length > 0) setStep(6);
    else defaultsRoutine();
  };

  const chooseLanguage = async (code: string) => {
    setSwitching(true);
    try {
      const settings = await ipc.getSettings();
      await updateSetting({ app: { ...settings.app, language: code } });
      await refreshData();
    } catch (error) {
      logError("[Wizard] Language switch failed", error);
    }
    setSwitching(false);
    setLanguageDone(true);
  };

  const choosePreset = (chosen: ProviderPreset) => {
    setPreset(chosen);
    setEndpointUrl(chosen.default_endpoint_url ?? "");
    setApiKey("");
    setModelId(chosen.recommended_model ?? "");
    setCustom(false);
    setStep(4);
  };

  const runTest = async () => {
    if (!preset) return;
    setTesting(true);
    const outcome = await testAndSave({
      preset,
      modelId,
      endpointUrl,
      apiKey,
      testMessage: t("placeholder.test_message"),
    });
    await refreshData();
    setPendingId(outcome.pendingId);
    setResult(outcome.result);
    setTesting(false);
    setStep(5);
  };

  const pendingExists =
    pendingId !== null && connections.some((connection) => connection.connection_id === pendingId);
  const saveAnyway = async () => {
    if (!preset || !pendingId) return;
    const stored = await ipc.getConnections().catch(() => connections);
    if (!stored.some((connection) => connection.connection_id === pendingId)) {
      setPendingId(null);
      await refreshData();
      return;
    }
    await createChildren(preset, pendingId);
    await refreshData();
    setPendingId(null);
    setResult({ success: true });
  };

  let body: ReactNode;
  if (step === 1 && !languagesKnown) body = null;
  else if (step === 1 && !languageDone && languages.length > 1)
    body = (
      <LanguageOffer
        languages={languages}
        osLanguage={osLanguage}
        switching={switching}
        onChoose={(code) => void chooseLanguage(code)}
        onDecline={() => setLanguageDone(true)}
      />
    );
  else if (step === 1)
    body = (
      <Welcome
        onSetup={() => setStep(speechStepSeen || speechInstalled ? 3 : 2)}
        onDecline={() => void dismiss()}
      />
    );
  else if (step === 2)
    body = (
      <SpeechStep
        onDownload={() => {
          pendingServerVariant.set(recommendedVariant);
          setSpeechStepSeen(true);
          ipc
            .whisperDownloadModel("large_v3")
            .catch((error) => logError("[Wizard] Whisper download failed:", error));
          setStep(3);
        }}
        onSkip={() => {
          setSpeechStepSeen(true);
          setStep(3);
        }}
      />
    );
  else if (step === 3)
    body = (
      <ProviderStep
        presets={mode === "audio" ? audioProviders : providers.filter((candidate) => !candidate.hidden)}
        title={t(mode === "audio" ? "wizard.audio_pick_provider" : "wizard.pick_provider")}
        onChoose={choosePreset}
        onBack={() => (cameBack ? finish() : mode === "audio" ? onCompleted() : setStep(1))}
      />
    );
  else if (step === 4 && preset)
    body = (
      <ConfigureStep
        preset={preset}
        endpointUrl={endpointUrl}
        setEndpointUrl={setEndpointUrl}
        apiKey={apiKey}
        setApiKey={setApiKey}
        modelId={modelId}
        setModelId={setModelId}
        custom={custom}
        setCustom={setCustom}
        testing={testing}
        onTest={() => void runTest()}
        onBack={() => setStep(3)}
      />
    );
  else if (step === 5 && result?.success)
    body = (
      <div className="wizard-result">
        <Check className="wizard-result__icon text-success" size={36} aria-hidden="true" />
        <h3 className="ty-heading">{t("wizard.success_title")}</h3>
        <p className="ty-body">
          {t(mode === "audio" ? "wizard.audio_success_message" : "wizard.success_message").replaceAll(
            "{provider}",
            preset?.display_name ?? "",
          )}
        </p>
        <div className="wizard-buttons">
          <Button
            variant="secondary"
            onClick={() => {
              clearForm();
              setMode("full");
              setCameBack(true);
              setStep(3);
            }}
          >
            {t("wizard.add_another")}
          </Button>
          <Button onClick={finish}>{t("wizard.no_thanks_done")}</Button>
        </div>
      </div>
    );
  else if (step === 5 && result && !result.success)
    body = (
      <div className="wizard-result">
        <X className="wizard-result__icon text-error" size={36} aria-hidden="true" />
        <h3 className="ty-heading">{t("wizard.fail_title")}</h3>
        <p className="ty-small wizard-error" role="alert">
          {emphasiseNoCredits(result.error)}
        </p>
        <p className="ty-small form-note">{t("wizard.fail_hint")}</p>
        <div className="wizard-buttons">
          <Button
            onClick={() =>
              void dropPending().then(() => {
                setResult(null);
                setStep(4);
              })
            }
          >
            {t("wizard.try_again")}
          </Button>
          {pendingExists && (
            <Button variant="secondary" onClick={() => void saveAnyway()}>
              {t("wizard.save_anyway")}
            </Button>
          )}
          <Button variant="secondary" onClick={() => void dismiss()}>
            {t("wizard.skip")}
          </Button>
        </div>
      </div>
    );
  else if (step === 6)
    body = (
      <div className="wizard-step">
        <h3 className="ty-heading">{t("wizard.audio_prompt_title")}</h3>
        <p className="ty-body">
          {t("wizard.audio_prompt_subtitle").replaceAll("{provider}", preset?.display_name ?? previousName)}
        </p>
        <p className="ty-small form-note">{t("wizard.audio_prompt_benefit")}</p>
        <div className="wizard-buttons">
          <Button
            onClick={() => {
              setPreviousName(preset?.display_name ?? previousName);
              clearForm();
              setCameBack(true);
              setMode("audio");
              setStep(3);
            }}
          >
            {t("wizard.audio_prompt_yes")}
          </Button>
          <Button variant="secondary" onClick={defaultsRoutine}>
            {t("wizard.audio_prompt_no")}
          </Button>
        </div>
        <hr className="wizard-divider" />
        <p className="ty-small">{t("whisper.or_local")}</p>
        <SpeechServerPanel compact onInstallComplete={() => void refreshData().then(defaultsRoutine)} />
      </div>
    );
  else if (step === 7) body = <DefaultsStep onDone={onCompleted} />;

  return (
    <Modal open variant="wizard" className="setup-wizard" draggable closeOnEscape={false}>
      {body}
    </Modal>
  );
}

function SpeechStep({ onDownload, onSkip }: { onDownload: () => void; onSkip: () => void }) {
  const { t } = useApp();
  return (
    <div className="wizard-step">
      <h3 className="ty-heading">{t("wizard.whisper_title")}</h3>
      <p className="ty-body">{t("wizard.whisper_subtitle")}</p>
      <p className="ty-small form-note">{t("wizard.whisper_model_info")}</p>
      <p className="ty-micro form-note">
        {t("whisper.source_model")}
        <br />
        {t("whisper.license")}
      </p>
      <div className="wizard-buttons">
        <Button onClick={onDownload}>{t("wizard.whisper_download")}</Button>
        <Button variant="secondary" onClick={onSkip}>
          {t("wizard.whisper_skip")}
        </Button>
      </div>
    </div>
  );
}

/** "no credits" stands out in a refusal, in whatever case the service wrote it. */
function emphasiseNoCredits(text: string): ReactNode {
  return text.split(/(no credits)/i).map((part, index) =>
    // The parts keep their order for the life of the message.
    index % 2 ? <b key={index}>{part}</b> : <span key={index}>{part}</span>,
  );
}

function LanguageOffer({
  languages,
  osLanguage,
  switching,
  onChoose,
  onDecline,
}: {
  languages: SttLanguage[];
  osLanguage: SttLanguage | null;
  switching: boolean;
  onChoose: (code: string) => void;
  onDecline: () => void;
}) {
  const { t } = useApp();
  const others = languages.filter((language) => language.code !== "en" && language.code !== osLanguage?.code);
  return (
    <div className="wizard-step">
      <h2 className="ty-title wizard-title">{t("wizard.title")}</h2>
      {osLanguage && (
        <>
          <p className="ty-body">{t("wizard.lang_prompt").replaceAll("{language}", osLanguage.name)}</p>
          <Button disabled={switching} onClick={() => onChoose(osLanguage.code)}>
            {switching ? "..." : t("wizard.lang_yes").replaceAll("{language}", osLanguage.name)}
          </Button>
        </>
      )}
      <CompactSelect
        aria-label={t("wizard.lang_other")}
        disabled={switching}
        value=""
        onChange={(event) => event.target.value && onChoose(event.target.value)}
      >
        <option value="" disabled>
          {t("wizard.lang_other")}
        </option>
        {others.map((language) => (
          <option key={language.code} value={language.code}>
            {language.name}
          </option>
        ))}
      </CompactSelect>
      <Button variant="secondary" disabled={switching} onClick={onDecline}>
        {t("wizard.lang_no")}
      </Button>
    </div>
  );
}

function Welcome({ onSetup, onDecline }: { onSetup: () => void; onDecline: () => void }) {
  const { t } = useApp();
  const link = (urlKey: string, labelKey: string) => (
    <button type="button" className="link-btn" onClick={() => ipc.openUrl(t(urlKey)).catch(() => {})}>
      {t(labelKey)}
    </button>
  );
  const consent = t("wizard.terms_consent").split(/(\{terms_url\}|\{privacy_url\})/);
  return (
    <div className="wizard-step" data-tour-id="wizard-welcome">
      <h2 className="ty-title wizard-title">{t("wizard.title")}</h2>
      <p className="ty-body">{t("wizard.subtitle")}</p>
      <div className="wizard-buttons wizard-buttons--stacked">
        <Button onClick={onSetup}>{t("wizard.yes_setup")}</Button>
        <Button variant="secondary" onClick={onDecline}>
          {t("wizard.no_thanks")}
        </Button>
      </div>
      <p className="ty-small form-note">{t("wizard.no_thanks_desc")}</p>
      <p className="ty-micro form-note">
        {consent.map((part, index) =>
          part === "{terms_url}" ? (
            <span key={part}>{link("about.terms_url", "label.terms_of_service")}</span>
          ) : part === "{privacy_url}" ? (
            <span key={part}>{link("about.privacy_url", "about.privacy_label")}</span>
          ) : (
            // The text's pieces keep their order.
            <span key={index}>{part}</span>
          ),
        )}
      </p>
    </div>
  );
}

function ProviderStep({
  presets,
  title,
  onChoose,
  onBack,
}: {
  presets: ProviderPreset[];
  title: string;
  onChoose: (preset: ProviderPreset) => void;
  onBack: () => void;
}) {
  const { t } = useApp();
  const groups = [
    { key: "cloud", label: t("wizard.cloud_providers") },
    { key: "local", label: t("wizard.local_providers") },
  ];
  return (
    <div className="wizard-step">
      <h3 className="ty-heading">{title}</h3>
      {groups.map((group) => {
        const members = presets.filter((preset) => preset.provider_class === group.key);
        if (!members.length) return null;
        return (
          <section key={group.key} className="wizard-group">
            <h4 className="ty-small wizard-group__title">{group.label}</h4>
            <div className="provider-cards">
              {members.map((preset) => {
                const advanced =
                  preset.has_custom_config && Object.keys(preset.curated_models ?? {}).length === 0;
                return (
                  <button
                    key={preset.provider_id}
                    type="button"
                    className="provider-card"
                    disabled={advanced}
                    title={advanced ? t("wizard.advanced_only") : undefined}
                    onClick={() => onChoose(preset)}
                  >
                    <span className="provider-card__letter" aria-hidden="true">
                      {(preset.display_name || preset.provider_id).charAt(0).toUpperCase()}
                    </span>
                    <span className="provider-card__name ty-body">{preset.display_name}</span>
                    <span className="provider-card__badges">
                      {advanced ? (
                        <span className="ty-micro">{t("wizard.advanced_only")}</span>
                      ) : (
                        preset.capabilities.map((capability) => (
                          <span key={capability} className="capability-chip ty-micro">
                            {capability.toUpperCase()}
                          </span>
                        ))
                      )}
                    </span>
                  </button>
                );
              })}
            </div>
          </section>
        );
      })}
      <div className="wizard-buttons">
        <Button variant="secondary" onClick={onBack}>
          {t("wizard.back")}
        </Button>
      </div>
    </div>
  );
}

function ConfigureStep(props: {
  preset: ProviderPreset;
  endpointUrl: string;
  setEndpointUrl: (value: string) => void;
  apiKey: string;
  setApiKey: (value: string) => void;
  modelId: string;
  setModelId: (value: string) => void;
  custom: boolean;
  setCustom: (value: boolean) => void;
  testing: boolean;
  onTest: () => void;
  onBack: () => void;
}) {
  const { t } = useApp();
  const { preset, testing, setApiKey } = props;
  const customInput = useRef<HTMLInputElement>(null);
  const lastSeen = useRef<string | null>(null);
  const models = listedTextModels(preset);
  // A service that offers no list of models (a local server) takes its model typed in.
  const typed = props.custom || models.length === 0;

  // A key copied while this step shows fills the key field.
  useEffect(() => {
    if (!preset.requires_auth || testing) return;
    const ownTexts = [t("placeholder.test_message"), t("wizard.api_key"), t("placeholder.api_key")];
    const look = () =>
      ipc.getClipboardPreview().then(
        (snapshot) => {
          const key = keyFromClipboard(snapshot, lastSeen.current, ownTexts);
          const text = (snapshot.full_text ?? snapshot.preview ?? "").trim();
          if (text) lastSeen.current = text;
          if (key) setApiKey(key);
        },
        () => {},
      );
    void look();
    const timer = setInterval(look, clipboardPollMs);
    return () => clearInterval(timer);
  }, [preset.requires_auth, testing, setApiKey, t]);

  useEffect(() => {
    if (props.custom) customInput.current?.focus();
  }, [props.custom]);

  return (
    <div className="wizard-step">
      <h3 className="ty-heading">
        {t("wizard.configure")} — {preset.display_name}
      </h3>
      {preset.requires_endpoint && (
        <div className="wizard-field">
          <span className="ty-small">{t("wizard.endpoint_url")}</span>
          <AppInput
            aria-label={t("wizard.endpoint_url")}
            value={props.endpointUrl}
            disabled={testing}
            onChange={(event) => props.setEndpointUrl(event.target.value)}
          />
        </div>
      )}
      {preset.requires_auth && (
        <>
          <ApiKeyHelp preset={preset} />
          <div className="wizard-field">
            <span className="ty-small">{t("wizard.api_key")}</span>
            <AppInput
              type="password"
              autoComplete="off"
              aria-label={t("wizard.api_key")}
              value={props.apiKey}
              disabled={testing}
              onChange={(event) => setApiKey(event.target.value)}
            />
          </div>
        </>
      )}
      <div className="wizard-field">
        <span className="ty-small">{t("wizard.model")}</span>
        {typed ? (
          <span className="wizard-field__custom">
            <AppInput
              ref={customInput}
              aria-label={t("wizard.custom_model")}
              placeholder={t("wizard.custom_model")}
              value={props.modelId}
              disabled={testing}
              onChange={(event) => props.setModelId(event.target.value)}
            />
            {models.length > 0 && (
              <button
                type="button"
                className="link-btn ty-small"
                onClick={() => {
                  props.setCustom(false);
                  props.setModelId(preset.recommended_model ?? "");
                }}
              >
                {t("wizard.back_to_list")}
              </button>
            )}
          </span>
        ) : (
          <CompactSelect
            aria-label={t("wizard.model")}
            value={props.modelId}
            disabled={testing}
            onChange={(event) => {
              if (event.target.value === customModel) {
                props.setCustom(true);
                props.setModelId("");
              } else props.setModelId(event.target.value);
            }}
          >
            {models.map((model) => (
              <option key={model} value={model}>
                {model}
              </option>
            ))}
            <option disabled>---</option>
            <option value={customModel}>{t("wizard.custom_model")}</option>
          </CompactSelect>
        )}
      </div>
      <p className="ty-small form-note">{t("wizard.model_hint")}</p>
      <div className="wizard-buttons">
        <Button busy={testing} onClick={props.onTest}>
          {testing ? t("wizard.testing") : t("wizard.test_and_save")}
        </Button>
        <Button variant="secondary" disabled={testing} onClick={props.onBack}>
          {t("wizard.back")}
        </Button>
      </div>
    </div>
  );
}

function DefaultsStep({ onDone }: { onDone: () => void }) {
  const { state, t, refreshData } = useApp();
  const groups = defaultsGroups(state.connections);
  const entered = useRef(false);

  const makeDefault = async (connectionId: string, capability: DefaultsGroup) => {
    const connection = state.connections.find((candidate) => candidate.connection_id === connectionId);
    if (!connection || connection.default_for.includes(capability)) return;
    try {
      await ipc.updateConnection(connectionId, {
        ...connection,
        default_for: [...connection.default_for, capability],
      });
      await refreshData();
    } catch (error) {
      logError("[Wizard] Failed to set default", error);
    }
  };

  // The local speech recogniser becomes the speech default when nothing else is.
  useEffect(() => {
    if (entered.current) return;
    entered.current = true;
    if (groups.stt.some((connection) => connection.default_for.includes("stt"))) return;
    const local = groups.stt.find((connection) => connection.display_name === "Local Whisper STT");
    if (local) void makeDefault(local.connection_id, "stt");
  });

  const sections: { capability: DefaultsGroup; key: string }[] = [
    { capability: "llm", key: "wizard.defaults_llm" },
    { capability: "vision", key: "wizard.defaults_vision" },
    { capability: "stt", key: "wizard.defaults_stt" },
  ];
  return (
    <div className="wizard-step">
      <h3 className="ty-heading">{t("wizard.defaults_title")}</h3>
      <p className="ty-small">{t("wizard.defaults_subtitle")}</p>
      {sections
        .filter(({ capability }) => groups[capability].length > 1)
        .map(({ capability, key }) => (
          <section key={capability} className="wizard-group">
            <h4 className="ty-small wizard-group__title">{t(key)}</h4>
            {groups[capability].map((connection) => {
              const isDefault = connection.default_for.includes(capability);
              return (
                <button
                  key={connection.connection_id}
                  type="button"
                  className="defaults-row ty-small"
                  aria-pressed={isDefault}
                  onClick={() => void makeDefault(connection.connection_id, capability)}
                >
                  <Star size={13} fill={isDefault ? "currentColor" : "none"} aria-hidden="true" />
                  {connection.display_name}
                </button>
              );
            })}
          </section>
        ))}
      <p className="ty-small form-note">{t("wizard.defaults_hint")}</p>
      <div className="wizard-buttons">
        <Button onClick={onDone}>{t("wizard.defaults_done")}</Button>
      </div>
    </div>
  );
}
