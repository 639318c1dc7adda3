import { useEffect, useRef } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import type { ProviderPreset } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { AppInput, CompactSelect } from "../../widgets/inputs";
import { ApiKeyHelp } from "../connections/ApiKeyHelp";
import { listedTextModels } from "../connections/connectionRules";
import { keyFromClipboard } from "./wizardFlow";

const customModel = "__custom__";
const clipboardPollMs = 1000;

/** Takes the chosen service's address, key and model. */
export function ConfigureStep(props: {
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
