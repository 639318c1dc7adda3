import { ArrowDown, ArrowUp, ChevronDown, ChevronRight, X } from "lucide-react";
import { useState } from "react";
import { useApp } from "../../../runtime/AppProvider";
import type { CustomApiStep, CustomApiStepDebug } from "../../../runtime/records";
import { AppInput, Button, CompactSelect, TextArea } from "../../../widgets";
import { AuthEditor } from "./AuthEditor";
import { StepField } from "./CapiControls";
import {
  methods,
  type ShownBody,
  shownBodyType,
  stepTitle,
  withBodyType,
  withOptional,
} from "./customApiRules";
import { ExtractionEditor } from "./ExtractionEditor";
import { HeadersEditor } from "./HeadersEditor";
import { PartsEditor } from "./PartsEditor";
import { StepAdvanced } from "./StepAdvanced";
import { StepResult } from "./StepResult";

export interface StepCardProps {
  step: CustomApiStep;
  index: number;
  count: number;
  result: CustomApiStepDebug | undefined;
  onChange: (step: CustomApiStep) => void;
  onMove: (by: -1 | 1) => void;
  onRemove: () => void;
}

/** One request of a custom service: its address, sign-in, body and what is taken from its answer. */
export function StepCard({ step, index, count, result, onChange, onMove, onRemove }: StepCardProps) {
  const { t } = useApp();
  const [collapsed, setCollapsed] = useState(false);
  const title = stepTitle(t("customApi.stepTitle"), index + 1);
  const patch = (change: Partial<CustomApiStep>) => onChange({ ...step, ...change });
  const optional = <K extends keyof CustomApiStep>(key: K, value: CustomApiStep[K] | undefined) =>
    onChange(withOptional(step, key, value));
  return (
    <div className="capi-step" data-step={index}>
      <div className="capi-step__header">
        <button
          type="button"
          className="capi-step__fold"
          aria-expanded={!collapsed}
          onClick={() => setCollapsed(!collapsed)}
        >
          <span className="capi-step__arrow">
            {collapsed ? <ChevronRight size={14} className="reading-arrow" /> : <ChevronDown size={14} />}
          </span>
          <span className="capi-step__title ty-small">{title}</span>
          <span className="capi-step__summary ty-mono">
            {step.method} {step.url.slice(0, 40)}
          </span>
        </button>
        <Button
          variant="icon"
          aria-label={t("tooltip.move_up")}
          disabled={index === 0}
          onClick={() => onMove(-1)}
        >
          <ArrowUp size={14} />
        </Button>
        <Button
          variant="icon"
          aria-label={t("tooltip.move_down")}
          disabled={index === count - 1}
          onClick={() => onMove(1)}
        >
          <ArrowDown size={14} />
        </Button>
        <Button
          variant="icon"
          className={count > 1 ? "capi-danger" : undefined}
          aria-label={t("label.delete")}
          disabled={count <= 1}
          onClick={onRemove}
        >
          <X size={14} />
        </Button>
      </div>
      {!collapsed && (
        <div className="capi-step__body">
          <StepField label={t("customApi.stepName")}>
            <AppInput
              aria-label={t("customApi.stepName")}
              value={step.name}
              placeholder={title}
              onChange={(e) => patch({ name: e.target.value })}
            />
          </StepField>
          <div className="capi-row">
            <StepField label={t("customApi.method")} className="capi-field--method">
              <CompactSelect
                aria-label={t("customApi.method")}
                value={step.method}
                onChange={(e) => patch({ method: e.target.value as CustomApiStep["method"] })}
              >
                {methods.map((method) => (
                  <option key={method}>{method}</option>
                ))}
              </CompactSelect>
            </StepField>
            <StepField label={t("customApi.url")} className="capi-grow">
              <AppInput
                aria-label={t("customApi.url")}
                monospace
                value={step.url}
                placeholder={t("placeholder.custom_api_url")}
                onChange={(e) => patch({ url: e.target.value })}
              />
            </StepField>
          </div>
          <AuthEditor step={step} onChange={onChange} />
          <HeadersEditor step={step} onChange={onChange} />
          <StepField label={t("customApi.bodyType")}>
            <CompactSelect
              aria-label={t("customApi.bodyType")}
              value={shownBodyType(step.body_content_type)}
              onChange={(e) => onChange(withBodyType(step, e.target.value as ShownBody))}
            >
              <option value="application/json">{t("customApi.bodyType.json")}</option>
              <option value="multipart/form-data">{t("customApi.bodyType.multipart")}</option>
              <option value="text/plain">{t("customApi.bodyType.raw")}</option>
            </CompactSelect>
          </StepField>
          {shownBodyType(step.body_content_type) === "multipart/form-data" ? (
            <PartsEditor step={step} onChange={onChange} />
          ) : (
            <StepField label={t("customApi.body")}>
              <TextArea
                aria-label={t("customApi.body")}
                monospace
                rows={6}
                value={step.body ?? ""}
                placeholder={t("customApi.bodyPlaceholder")}
                onChange={(e) => patch({ body: e.target.value || null })}
              />
            </StepField>
          )}
          <StepField label={t("customApi.streamPath")} hint={t("customApi.streamPathHint")}>
            <AppInput
              aria-label={t("customApi.streamPath")}
              monospace
              value={step.stream_path ?? ""}
              placeholder={t("placeholder.custom_api_stream_path")}
              onChange={(e) => patch({ stream_path: e.target.value || null })}
            />
          </StepField>
          <ExtractionEditor step={step} onChange={onChange} />
          <StepField label={t("customApi.onError")}>
            <CompactSelect
              aria-label={t("customApi.onError")}
              value={step.on_error ?? "stop"}
              onChange={(e) => patch({ on_error: e.target.value as CustomApiStep["on_error"] })}
            >
              <option value="stop">{t("customApi.onError.stop")}</option>
              <option value="continue">{t("customApi.onError.continue")}</option>
              <option value="skip">{t("customApi.onError.skip")}</option>
            </CompactSelect>
          </StepField>
          <StepAdvanced step={step} onChange={onChange} optional={optional} />
          {result && <StepResult result={result} />}
        </div>
      )}
      {collapsed && result && <StepResult result={result} />}
    </div>
  );
}
