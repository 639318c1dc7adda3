import { useRef, useState } from "react";
import { useApp } from "../../../runtime/AppProvider";
import { windowEvents } from "../../../runtime/bridge";
import { ipc } from "../../../runtime/ipc";
import { errorText } from "../../../runtime/log";
import type { CustomApiConfig, CustomApiStepDebug } from "../../../runtime/records";
import { AppInput, Button, CompactSelect, ConfirmDialog } from "../../../widgets";
import { FormField } from "../../../widgets/FormField";
import { RemoveButton, Section } from "./CapiControls";
import {
  importFormat,
  maxSteps,
  moved,
  newVariable,
  removed,
  replaced,
  stepTitle,
  type TestVariable,
  testVariableObject,
  type Variable,
  withStepAdded,
} from "./customApiRules";
import { Gallery } from "./Gallery";
import { StepCard } from "./StepCard";
import "./custom_api.css";

export interface CustomApiEditorProps {
  config: CustomApiConfig;
  onChange: (config: CustomApiConfig) => void;
}

function raise(t: (key: string) => string, key: string) {
  windowEvents.raise("action-error", { message: t(key) });
}

/** Edits a user-defined HTTP service; every change hands a new configuration to `onChange`. */
export function CustomApiEditor({ config, onChange }: CustomApiEditorProps) {
  const { t } = useApp();
  const [results, setResults] = useState<CustomApiStepDebug[] | null>(null);
  const [running, setRunning] = useState(false);
  const [testVariables, setTestVariables] = useState<TestVariable[]>([]);
  const [galleryShown, setGalleryShown] = useState(false);
  const [chosenUrl, setChosenUrl] = useState<string | null>(null);
  /** Why the last import failed, in the core's words: the path, line and column of the fault. */
  const [importError, setImportError] = useState<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const patch = (change: Partial<CustomApiConfig>) => onChange({ ...config, ...change });

  const importFile = async (file: File) => {
    setImportError(null);
    try {
      onChange(await ipc.importCustomApiConfig(await file.text(), importFormat(file.name)));
    } catch (error) {
      setImportError(errorText(error));
    }
  };

  const exportFile = async () => {
    try {
      const text = await ipc.serializeCustomApiConfig(config, "yaml");
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([text], { type: "text/yaml" }));
      link.download = "custom-api-config.yaml";
      link.click();
      URL.revokeObjectURL(link.href);
    } catch {
      raise(t, "error.custom_api_export_failed");
    }
  };

  const runDebug = async () => {
    setRunning(true);
    setResults(null);
    try {
      setResults(await ipc.debugCustomApiConfig(config, testVariableObject(testVariables)));
    } catch {
      setResults([]);
      raise(t, "error.custom_api_debug_failed");
    } finally {
      setRunning(false);
    }
  };

  const useTemplate = async () => {
    const url = chosenUrl;
    setChosenUrl(null);
    if (!url) return;
    try {
      onChange(await ipc.fetchTemplate(url));
      setGalleryShown(false);
    } catch {
      raise(t, "error.custom_api_template_load_failed");
    }
  };

  const setVariable = (at: number, variable: Variable) =>
    patch({ variables: replaced(config.variables, at, variable) });
  const setRow = (at: number, row: TestVariable) => setTestVariables(replaced(testVariables, at, row));

  return (
    <div className="capi-editor" data-tour-id="settings-custom-api-editor">
      {galleryShown ? (
        <Gallery onBack={() => setGalleryShown(false)} onUse={setChosenUrl} />
      ) : (
        <>
          <span className="capi-badge capi-badge--experimental">{t("customApi.experimental")}</span>
          <Section title={t("customApi.variables")}>
            {config.variables.map((variable, at) => (
              <div className="capi-row" key={at}>
                <AppInput
                  className="capi-grow"
                  value={variable.name}
                  placeholder={t("customApi.variableName")}
                  onChange={(e) => setVariable(at, { ...variable, name: e.target.value })}
                />
                <CompactSelect
                  value={variable.source}
                  onChange={(e) => {
                    const source = e.target.value as Variable["source"];
                    setVariable(at, {
                      ...variable,
                      source,
                      default_value: source === "vault" ? null : variable.default_value,
                    });
                  }}
                >
                  <option value="config">{t("customApi.variableSource.config")}</option>
                  <option value="vault">{t("customApi.variableSource.vault")}</option>
                  <option value="builtin">{t("customApi.variableSource.builtin")}</option>
                </CompactSelect>
                <AppInput
                  className="capi-grow"
                  disabled={variable.source === "vault"}
                  value={variable.default_value ?? ""}
                  placeholder={variable.source === "vault" ? "---" : t("customApi.variableDefault")}
                  onChange={(e) => setVariable(at, { ...variable, default_value: e.target.value || null })}
                />
                <AppInput
                  className="capi-grow"
                  value={variable.description ?? ""}
                  placeholder={t("customApi.variableDescription")}
                  onChange={(e) => setVariable(at, { ...variable, description: e.target.value || null })}
                />
                <RemoveButton
                  label={t("label.delete")}
                  onClick={() => patch({ variables: removed(config.variables, at) })}
                />
              </div>
            ))}
            <Button
              variant="secondary"
              onClick={() => patch({ variables: [...config.variables, newVariable()] })}
            >
              {t("customApi.addVariable")}
            </Button>
          </Section>
          <Section title={stepTitle(t("customApi.stepTitle"), null)}>
            {config.steps.map((step, at) => (
              <StepCard
                key={at}
                step={step}
                index={at}
                count={config.steps.length}
                result={results?.[at]}
                onChange={(next) => patch({ steps: replaced(config.steps, at, next) })}
                onMove={(by) => patch({ steps: moved(config.steps, at, by) })}
                onRemove={() => patch({ steps: removed(config.steps, at) })}
              />
            ))}
            <Button
              variant="secondary"
              disabled={config.steps.length >= maxSteps}
              onClick={() => onChange(withStepAdded(config, t("customApi.stepTitle")))}
            >
              {t("customApi.addStep")}
            </Button>
          </Section>
          <FormField
            label={t("customApi.resultPath")}
            labelVariant="micro"
            labelColor="secondary"
            layout="wide"
            gap={2}
          >
            <AppInput
              aria-label={t("customApi.resultPath")}
              monospace
              value={config.result_from}
              placeholder={t("placeholder.custom_api_result_path")}
              onChange={(e) => patch({ result_from: e.target.value })}
            />
          </FormField>
          <Section title={t("customApi.importExport")}>
            <div className="capi-row capi-wrap">
              <Button variant="secondary" onClick={() => fileInput.current?.click()}>
                {t("customApi.importConfig")}
              </Button>
              <Button variant="secondary" onClick={() => void exportFile()}>
                {t("customApi.exportConfig")}
              </Button>
              <Button variant="secondary" onClick={() => setGalleryShown(true)}>
                {t("customApi.gallery.browse")}
              </Button>
              <input
                ref={fileInput}
                type="file"
                accept=".yaml,.yml,.json"
                hidden
                data-testid="capi-import-file"
                onChange={(e) => {
                  const file = e.target.files?.[0];
                  e.target.value = "";
                  if (file) void importFile(file);
                }}
              />
            </div>
            {importError !== null && (
              <div className="capi-import-error" role="alert">
                <p className="ty-small capi-error">{t("error.custom_api_import_failed")}</p>
                <p className="ty-small capi-error capi-import-error__detail">{importError}</p>
              </div>
            )}
          </Section>
          <Section title={t("customApi.debug")} hint={t("customApi.debug.testVarsHint")}>
            {testVariables.map((row, at) => (
              <div className="capi-row" key={at}>
                <AppInput
                  className="capi-grow"
                  value={row.key}
                  placeholder={t("placeholder.custom_api_variable_name")}
                  onChange={(e) => setRow(at, { ...row, key: e.target.value })}
                />
                <AppInput
                  className="capi-grow"
                  value={row.value}
                  placeholder={t("placeholder.custom_api_value")}
                  onChange={(e) => setRow(at, { ...row, value: e.target.value })}
                />
                <RemoveButton
                  label={t("label.delete")}
                  onClick={() => setTestVariables(removed(testVariables, at))}
                />
              </div>
            ))}
            <div className="capi-row capi-wrap">
              <Button
                variant="secondary"
                onClick={() => setTestVariables([...testVariables, { key: "", value: "" }])}
              >
                {t("customApi.debug.addVar")}
              </Button>
              <Button disabled={running} busy={running} onClick={() => void runDebug()}>
                {t(running ? "customApi.debug.running" : "customApi.debug.run")}
              </Button>
            </div>
          </Section>
        </>
      )}
      <ConfirmDialog
        open={chosenUrl !== null}
        title={t("customApi.gallery")}
        message={t("customApi.gallery.confirmReplace")}
        confirmLabel={t("label.ok")}
        cancelLabel={t("label.cancel")}
        onCancel={() => setChosenUrl(null)}
        onConfirm={() => void useTemplate()}
      />
    </div>
  );
}
