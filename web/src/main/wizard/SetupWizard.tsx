import { type ReactNode, useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import { pendingServerVariant } from "../../runtime/pendingServerVariant";
import type { ProviderPreset, SttLanguage, WhisperServerVariant } from "../../runtime/records";
import { Modal } from "../../widgets/Modal";
import type { WizardProps } from "../shared/shellContext";
import { AudioOfferStep } from "./AudioOfferStep";
import { ConfigureStep } from "./ConfigureStep";
import { DefaultsStep } from "./DefaultsStep";
import { LanguageOffer } from "./LanguageOffer";
import { ProviderStep } from "./ProviderStep";
import { FailureStep, SuccessStep } from "./ResultStep";
import { SpeechStep } from "./SpeechStep";
import { Welcome } from "./Welcome";
import {
  audioProvidersOf,
  createChildren,
  needsDefaultsChoice,
  testAndSave,
  type WizardResult,
} from "./wizardFlow";

type Step = 1 | 2 | 3 | 4 | 5 | 6 | 7;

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
      <SuccessStep
        message={t(mode === "audio" ? "wizard.audio_success_message" : "wizard.success_message").replaceAll(
          "{provider}",
          preset?.display_name ?? "",
        )}
        onAddAnother={() => {
          clearForm();
          setMode("full");
          setCameBack(true);
          setStep(3);
        }}
        onDone={finish}
      />
    );
  else if (step === 5 && result && !result.success)
    body = (
      <FailureStep
        error={result.error}
        canSaveAnyway={pendingExists}
        onRetry={() =>
          void dropPending().then(() => {
            setResult(null);
            setStep(4);
          })
        }
        onSaveAnyway={() => void saveAnyway()}
        onSkip={() => void dismiss()}
      />
    );
  else if (step === 6)
    body = (
      <AudioOfferStep
        providerName={preset?.display_name ?? previousName}
        onAccept={() => {
          setPreviousName(preset?.display_name ?? previousName);
          clearForm();
          setCameBack(true);
          setMode("audio");
          setStep(3);
        }}
        onDecline={defaultsRoutine}
        onLocalInstalled={() => void refreshData().then(defaultsRoutine)}
      />
    );
  else if (step === 7) body = <DefaultsStep onDone={onCompleted} />;

  return (
    <Modal open variant="wizard" className="setup-wizard" draggable closeOnEscape={false}>
      {body}
    </Modal>
  );
}
