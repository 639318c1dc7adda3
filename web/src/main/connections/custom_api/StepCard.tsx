import { ArrowDown, ArrowUp, ChevronDown, ChevronRight, TriangleAlert, X } from "lucide-react";
import { cloneElement, type ReactElement, type ReactNode, useState } from "react";
import { useApp } from "../../../runtime/AppProvider";
import type { CustomApiStep, CustomApiStepDebug } from "../../../runtime/records";
import { AppInput, Button, CompactSelect, TextArea } from "../../../widgets";
import {
  authFor,
  boundedNumber,
  maxParts,
  methods,
  newExtraction,
  newLoop,
  type Part,
  removed,
  replaced,
  type ShownAuth,
  type ShownBody,
  shownAuthName,
  shownAuthType,
  shownBodyType,
  stepTitle,
  withBodyType,
  withOptional,
  withPartAdded,
} from "./customApiRules";

export interface StepCardProps {
  step: CustomApiStep;
  index: number;
  count: number;
  result: CustomApiStepDebug | undefined;
  onChange: (step: CustomApiStep) => void;
  onMove: (by: -1 | 1) => void;
  onRemove: () => void;
}

export function Section({ title, hint, children }: { title: string; hint?: string; children: ReactNode }) {
  return (
    <div className="capi-section">
      <div className="capi-section__title ty-micro">{title}</div>
      {hint && <p className="capi-hint ty-micro">{hint}</p>}
      {children}
    </div>
  );
}

/** A captioned control; the caption also names the control for assistive technology. */
export function Field({
  label,
  hint,
  className,
  children,
}: {
  label: string;
  hint?: string;
  className?: string;
  children: ReactElement<{ "aria-label"?: string }>;
}) {
  return (
    <div className={className ? `capi-field ${className}` : "capi-field"}>
      <span className="ty-micro capi-field__label">{label}</span>
      {cloneElement(children, { "aria-label": label })}
      {hint && <span className="capi-hint ty-micro">{hint}</span>}
    </div>
  );
}

export function RemoveButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <Button variant="icon" className="capi-remove" aria-label={label} title={label} onClick={onClick}>
      <X size={14} />
    </Button>
  );
}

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
          <Field label={t("customApi.stepName")}>
            <AppInput
              value={step.name}
              placeholder={title}
              onChange={(e) => patch({ name: e.target.value })}
            />
          </Field>
          <div className="capi-row">
            <Field label={t("customApi.method")} className="capi-field--method">
              <CompactSelect
                value={step.method}
                onChange={(e) => patch({ method: e.target.value as CustomApiStep["method"] })}
              >
                {methods.map((method) => (
                  <option key={method}>{method}</option>
                ))}
              </CompactSelect>
            </Field>
            <Field label={t("customApi.url")} className="capi-grow">
              <AppInput
                monospace
                value={step.url}
                placeholder={t("placeholder.custom_api_url")}
                onChange={(e) => patch({ url: e.target.value })}
              />
            </Field>
          </div>
          <AuthEditor step={step} onChange={onChange} />
          <Section title={t("customApi.headers")}>
            {step.headers.map((header, at) => (
              <div className="capi-row" key={at}>
                <AppInput
                  className="capi-grow"
                  value={header.key}
                  placeholder={t("placeholder.custom_api_header_name")}
                  onChange={(e) =>
                    patch({ headers: replaced(step.headers, at, { ...header, key: e.target.value }) })
                  }
                />
                <AppInput
                  className="capi-grow"
                  value={header.value}
                  placeholder={t("placeholder.custom_api_value")}
                  onChange={(e) =>
                    patch({ headers: replaced(step.headers, at, { ...header, value: e.target.value }) })
                  }
                />
                <RemoveButton
                  label={t("label.delete")}
                  onClick={() => patch({ headers: removed(step.headers, at) })}
                />
              </div>
            ))}
            <Button
              variant="secondary"
              onClick={() => patch({ headers: [...step.headers, { key: "", value: "" }] })}
            >
              {t("customApi.addHeader")}
            </Button>
          </Section>
          <Field label={t("customApi.bodyType")}>
            <CompactSelect
              value={shownBodyType(step.body_content_type)}
              onChange={(e) => onChange(withBodyType(step, e.target.value as ShownBody))}
            >
              <option value="application/json">{t("customApi.bodyType.json")}</option>
              <option value="multipart/form-data">{t("customApi.bodyType.multipart")}</option>
              <option value="text/plain">{t("customApi.bodyType.raw")}</option>
            </CompactSelect>
          </Field>
          {shownBodyType(step.body_content_type) === "multipart/form-data" ? (
            <PartsEditor step={step} onChange={onChange} />
          ) : (
            <Field label={t("customApi.body")}>
              <TextArea
                monospace
                rows={6}
                value={step.body ?? ""}
                placeholder={t("customApi.bodyPlaceholder")}
                onChange={(e) => patch({ body: e.target.value || null })}
              />
            </Field>
          )}
          <Field label={t("customApi.streamPath")} hint={t("customApi.streamPathHint")}>
            <AppInput
              monospace
              value={step.stream_path ?? ""}
              placeholder={t("placeholder.custom_api_stream_path")}
              onChange={(e) => patch({ stream_path: e.target.value || null })}
            />
          </Field>
          <Section title={t("customApi.responseExtraction")}>
            {step.extract.map((rule, at) => (
              <div className="capi-row" key={at}>
                <AppInput
                  className="capi-grow"
                  value={rule.variable_name}
                  placeholder={t("customApi.extractVariable")}
                  onChange={(e) =>
                    patch({ extract: replaced(step.extract, at, { ...rule, variable_name: e.target.value }) })
                  }
                />
                <CompactSelect
                  value={rule.source}
                  onChange={(e) =>
                    patch({
                      extract: replaced(step.extract, at, {
                        ...rule,
                        source: e.target.value as typeof rule.source,
                      }),
                    })
                  }
                >
                  <option value="body">{t("customApi.extractSource.body")}</option>
                  <option value="header">{t("customApi.extractSource.header")}</option>
                  <option value="status_code">{t("customApi.extractSource.statusCode")}</option>
                </CompactSelect>
                <AppInput
                  monospace
                  className="capi-grow"
                  value={rule.path}
                  placeholder={t("placeholder.custom_api_json_path")}
                  onChange={(e) =>
                    patch({ extract: replaced(step.extract, at, { ...rule, path: e.target.value }) })
                  }
                />
                <RemoveButton
                  label={t("label.delete")}
                  onClick={() => patch({ extract: removed(step.extract, at) })}
                />
              </div>
            ))}
            <Button
              variant="secondary"
              onClick={() => patch({ extract: [...step.extract, newExtraction()] })}
            >
              {t("customApi.addExtraction")}
            </Button>
          </Section>
          <Field label={t("customApi.onError")}>
            <CompactSelect
              value={step.on_error ?? "stop"}
              onChange={(e) => patch({ on_error: e.target.value as CustomApiStep["on_error"] })}
            >
              <option value="stop">{t("customApi.onError.stop")}</option>
              <option value="continue">{t("customApi.onError.continue")}</option>
              <option value="skip">{t("customApi.onError.skip")}</option>
            </CompactSelect>
          </Field>
          <Advanced step={step} onChange={onChange} optional={optional} />
          {result && <StepResult result={result} />}
        </div>
      )}
      {collapsed && result && <StepResult result={result} />}
    </div>
  );
}

function AuthEditor({ step, onChange }: { step: CustomApiStep; onChange: (step: CustomApiStep) => void }) {
  const { t } = useApp();
  const type = shownAuthType(step.auth);
  const name = shownAuthName(step.auth);
  const credential = step.auth?.credential ?? "";
  const set = (nextType: ShownAuth, nextCredential: string, nextName: string) =>
    onChange({ ...step, auth: authFor(nextType, nextCredential, nextName) });
  const keyed = type === "api_key_header" || type === "api_key_query";
  return (
    <Section title={t("customApi.auth")}>
      <div className="capi-row">
        <CompactSelect
          aria-label={t("customApi.auth")}
          value={type}
          onChange={(e) => set(e.target.value as ShownAuth, credential, name)}
        >
          <option value="none">{t("customApi.authType.none")}</option>
          <option value="bearer">{t("customApi.authType.bearer")}</option>
          <option value="basic">{t("customApi.authType.basic")}</option>
          <option value="api_key_header">{t("customApi.authType.apiKeyHeader")}</option>
          <option value="api_key_query">{t("customApi.authType.apiKeyQuery")}</option>
        </CompactSelect>
        {type !== "none" && (
          <AppInput
            type="password"
            className="capi-grow"
            autoComplete="off"
            value={credential}
            placeholder={t("customApi.credential")}
            onChange={(e) => set(type, e.target.value, name)}
          />
        )}
        {keyed && (
          <AppInput
            className="capi-grow"
            value={name}
            placeholder={t(
              type === "api_key_header"
                ? "placeholder.custom_api_api_key_header"
                : "placeholder.custom_api_api_key_param",
            )}
            onChange={(e) => set(type, credential, e.target.value)}
          />
        )}
      </div>
    </Section>
  );
}

function PartsEditor({ step, onChange }: { step: CustomApiStep; onChange: (step: CustomApiStep) => void }) {
  const { t } = useApp();
  const parts = step.multipart_parts ?? [];
  const set = (at: number, part: Part) => onChange({ ...step, multipart_parts: replaced(parts, at, part) });
  return (
    <Section title={t("customApi.multipart.parts")}>
      {parts.map((part, at) => (
        <div className="capi-part" key={at}>
          <div className="capi-row">
            <AppInput
              className="capi-grow"
              value={part.name}
              placeholder={t("customApi.multipart.partName")}
              onChange={(e) => set(at, { ...part, name: e.target.value })}
            />
            <CompactSelect
              value={part.part_type}
              onChange={(e) => set(at, { ...part, part_type: e.target.value as Part["part_type"] })}
            >
              <option value="text">{t("customApi.multipart.partType.text")}</option>
              <option value="file">{t("customApi.multipart.partType.file")}</option>
            </CompactSelect>
            <RemoveButton
              label={t("label.delete")}
              onClick={() => onChange({ ...step, multipart_parts: removed(parts, at) })}
            />
          </div>
          <AppInput
            monospace
            value={part.value}
            placeholder={t("customApi.multipart.partValue")}
            onChange={(e) => set(at, { ...part, value: e.target.value })}
          />
          {part.part_type === "file" && (
            <>
              <div className="capi-row">
                <AppInput
                  className="capi-grow"
                  value={part.filename ?? ""}
                  placeholder={t("customApi.multipart.filename")}
                  onChange={(e) => set(at, withOptional(part, "filename", e.target.value))}
                />
                <AppInput
                  className="capi-grow"
                  value={part.content_type ?? ""}
                  placeholder={t("customApi.multipart.contentType")}
                  onChange={(e) => set(at, withOptional(part, "content_type", e.target.value))}
                />
              </div>
              <span className="capi-hint ty-micro">{t("customApi.multipart.fileHint")}</span>
            </>
          )}
        </div>
      ))}
      <Button
        variant="secondary"
        disabled={parts.length >= maxParts}
        onClick={() => onChange(withPartAdded(step))}
      >
        {t("customApi.multipart.addPart")}
      </Button>
    </Section>
  );
}

function Advanced({
  step,
  onChange,
  optional,
}: {
  step: CustomApiStep;
  onChange: (step: CustomApiStep) => void;
  optional: <K extends keyof CustomApiStep>(key: K, value: CustomApiStep[K] | undefined) => void;
}) {
  const { t } = useApp();
  const [open, setOpen] = useState(false);
  const loop = step.loop_config;
  return (
    <div className="capi-advanced">
      <button
        type="button"
        className="capi-advanced__toggle ty-micro"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        {open ? <ChevronDown size={12} /> : <ChevronRight size={12} className="reading-arrow" />}{" "}
        {t("customApi.advanced")}
      </button>
      {open && (
        <div className="capi-advanced__body">
          <Field label={t("customApi.timeout")}>
            <AppInput
              type="number"
              min={1}
              max={300}
              width="sm"
              value={step.timeout_secs ?? ""}
              placeholder={t("customApi.timeoutPlaceholder")}
              onChange={(e) =>
                optional(
                  "timeout_secs",
                  e.target.value === "" ? undefined : boundedNumber(e.target.value, 1, 300, 1),
                )
              }
            />
          </Field>
          <Field label={t("customApi.condition")} hint={t("customApi.conditionHint")}>
            <AppInput
              monospace
              value={step.condition ?? ""}
              placeholder={t("customApi.conditionPlaceholder")}
              onChange={(e) => optional("condition", e.target.value)}
            />
          </Field>
          <label className="capi-check ty-small">
            <input
              type="checkbox"
              checked={Boolean(loop)}
              onChange={(e) => optional("loop_config", e.target.checked ? newLoop() : undefined)}
            />
            {t("customApi.loop.enable")}
          </label>
          {loop && (
            <div className="capi-loop">
              <Field label={t("customApi.loop.maxIterations")}>
                <AppInput
                  type="number"
                  min={1}
                  max={30}
                  width="sm"
                  value={loop.max_iterations}
                  onChange={(e) =>
                    onChange({
                      ...step,
                      loop_config: { ...loop, max_iterations: boundedNumber(e.target.value, 1, 30, 1) },
                    })
                  }
                />
              </Field>
              <Field label={t("customApi.loop.breakWhen")}>
                <AppInput
                  monospace
                  value={loop.break_when ?? ""}
                  placeholder={t("customApi.loop.breakWhenPlaceholder")}
                  onChange={(e) =>
                    onChange({ ...step, loop_config: withOptional(loop, "break_when", e.target.value) })
                  }
                />
              </Field>
              <Field label={t("customApi.loop.resultMode")}>
                <CompactSelect
                  value={loop.result_mode}
                  onChange={(e) =>
                    onChange({
                      ...step,
                      loop_config: { ...loop, result_mode: e.target.value as typeof loop.result_mode },
                    })
                  }
                >
                  <option value="last">{t("customApi.loop.resultMode.last")}</option>
                  <option value="append">{t("customApi.loop.resultMode.append")}</option>
                </CompactSelect>
              </Field>
              <span className="capi-hint ty-micro">{t("customApi.loop.hint")}</span>
              <span className="capi-warning ty-micro">
                <TriangleAlert size={12} /> {t("customApi.loop.warning")}
              </span>
            </div>
          )}
        </div>
      )}
    </div>
  );
}

function StepResult({ result }: { result: CustomApiStepDebug }) {
  const { t } = useApp();
  if (result.skipped)
    return (
      <div className="capi-result">
        <span className="capi-badge">{t("customApi.debug.skipped")}</span>
      </div>
    );
  return (
    <div className="capi-result" data-testid="capi-result">
      <div className="capi-result__line ty-micro">
        <span className={result.error ? "capi-badge capi-badge--error" : "capi-badge capi-badge--ok"}>
          {t(result.error ? "customApi.debug.error" : "customApi.debug.ok")}
        </span>
        {result.response_status !== null && (
          <span>
            {t("customApi.debug.responseStatus")}: {result.response_status}
          </span>
        )}
        <span>{result.duration_ms}ms</span>
        {result.loop_iterations !== null && (
          <span>
            {t("customApi.debug.loopIterations")}: {result.loop_iterations}
          </span>
        )}
      </div>
      {result.error && <pre className="capi-pre capi-pre--error">{result.error}</pre>}
      {result.response_body_preview && (
        <details className="capi-preview">
          <summary className="ty-micro">{t("customApi.debug.bodyPreview")}</summary>
          <pre className="capi-pre">{result.response_body_preview}</pre>
        </details>
      )}
      {result.extracted_variables.length > 0 && (
        <div className="capi-extracted">
          <div className="ty-micro">{t("customApi.debug.extracted")}</div>
          {result.extracted_variables.map((variable, at) => (
            <div key={at} className="ty-mono capi-extracted__line">
              {variable.key} = {variable.value}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
