import { X } from "lucide-react";
import { type ReactNode, useEffect, useState } from "react";
import { useApp } from "../../../runtime/AppProvider";
import { ipc } from "../../../runtime/ipc";
import { logError } from "../../../runtime/log";
import type { ActionDefinition } from "../../../runtime/records";
import { Button } from "../../../widgets/Button";
import { AppInput, TextArea } from "../../../widgets/inputs";
import { Modal } from "../../../widgets/Modal";
import { overlayChoices } from "../../settings/overlayChoices";
import { connectionsOffering, isSpeechAction } from "../actionRules";
import { Field } from "../Field";
import { RegexTemplatePicker } from "../RegexTemplatePicker";
import { claimRegexAssistant, openRegexAssistant, regexTemplates } from "../regexTemplates";
import { useAppliedRegex } from "../useAppliedRegex";
import {
  aiTemplates,
  buildAction,
  initialWizardState,
  longestName,
  stepComplete,
  stepsFor,
  summaryText,
  type WizardState,
  type WizardStep,
  type WizardType,
  withAiName,
  withStaticText,
} from "./wizardFlow";

const owner = "new-action-wizard";
const types: { type: WizardType; key: string }[] = [
  { type: "ai_transform", key: "ai" },
  { type: "static_text_paste", key: "text" },
  { type: "local_transform", key: "transform" },
];
const results = [
  { value: "paste", label: "aw.result_paste", hint: "aw.result_paste_hint" },
  { value: "paste_clipboard", label: "aw.result_paste_clipboard", hint: "aw.result_paste_clipboard_hint" },
  { value: "clipboard", label: "aw.result_clipboard", hint: "aw.result_clipboard_hint" },
  { value: "overlay", label: "aw.result_overlay", hint: "aw.result_overlay_hint" },
] as const;
const timings = [
  { value: "immediate", label: "aw.timing_immediate", hint: "aw.timing_immediate_hint" },
  { value: "wait_for_enter", label: "aw.timing_enter", hint: "aw.timing_enter_hint" },
  { value: "wait_for_click", label: "aw.timing_click", hint: "aw.timing_click_hint" },
  { value: "wait_for_hotkey", label: "aw.timing_hotkey", hint: "aw.timing_hotkey_hint" },
] as const;
const overlays = [
  { value: "button", label: "aw.overlay_off", hint: "aw.overlay_off_hint" },
  { value: "always", label: "aw.overlay_always", hint: "aw.overlay_always_hint" },
  { value: "hotkey_only", label: "aw.overlay_hotkey_only", hint: "aw.overlay_hotkey_only_hint" },
] as const;
const labelOf = (list: readonly { value: string; label: string }[], value: string) =>
  list.find((entry) => entry.value === value)?.label ?? "";

export interface NewActionWizardProps {
  open: boolean;
  onClose: () => void;
  onCreated: (id: string, mode: ActionDefinition["mode"]) => void;
}

/** A step-by-step way to a new AI, text or regex action, one question at a time. */
export function NewActionWizard({ open, onClose, onCreated }: NewActionWizardProps) {
  const { t, state: store, refreshData } = useApp();
  const [state, setState] = useState<WizardState>(initialWizardState);
  const [stepIndex, setStepIndex] = useState(0);
  const [creating, setCreating] = useState(false);

  useEffect(() => {
    if (!open) return;
    setState(initialWizardState);
    setStepIndex(0);
    setCreating(false);
  }, [open]);

  const steps = stepsFor(state);
  const step = steps[Math.min(stepIndex, steps.length - 1)] as WizardStep;
  const set = (change: Partial<WizardState>) => setState((current) => ({ ...current, ...change }));
  const llmConnections = connectionsOffering(store.connections, "llm");

  useAppliedRegex(
    owner,
    open && step === "define" && state.type === "local_transform",
    (pattern, replacement) => set({ pattern, replacement }),
  );

  // An AI action that names no connection is shown with the one it will use.
  useEffect(() => {
    if (
      step !== "summary" ||
      state.type !== "ai_transform" ||
      state.llmConnectionId ||
      !llmConnections.length
    )
      return;
    const routed = store.activeDefaults.llm;
    set({
      llmConnectionId: llmConnections.some((c) => c.connection_id === routed)
        ? (routed as string)
        : (llmConnections[0]?.connection_id ?? null),
    });
  }, [step, state.type, state.llmConnectionId, llmConnections, store.activeDefaults.llm]);

  if (!open) return null;

  const create = async () => {
    if (creating) return;
    setCreating(true);
    try {
      const action = buildAction(state, t("label.new_action"));
      await ipc.createAction(action);
      await refreshData().catch(() => {});
      onCreated(action.id, action.mode);
    } catch (error) {
      logError("[Wizard] create_action", error);
    } finally {
      setCreating(false);
    }
  };

  const body: Record<WizardStep, () => ReactNode> = {
    type: () => (
      <Question title={t("aw.type_title")}>
        <div className="aw-type-cards">
          {types.map(({ type, key }) => (
            <button
              key={type}
              type="button"
              className={`aw-type-card${state.type === type ? " is-selected" : ""}`}
              aria-pressed={state.type === type}
              onClick={() => {
                set({ type });
                setStepIndex(1);
              }}
            >
              <span className="ty-body aw-type-card__title">{t(`aw.type_${key}_title`)}</span>
              <span className="ty-small">{t(`aw.type_${key}_desc`)}</span>
              <span className="ty-micro aw-type-card__example">{t(`aw.type_${key}_example`)}</span>
            </button>
          ))}
        </div>
      </Question>
    ),
    define: () => <DefineStep state={state} set={set} setState={setState} />,
    result_delivery: () => (
      <Question
        title={t("aw.result_title")}
        intro={
          <>
            {t("aw.result_hint")} <strong>{t("aw.result_hint_bold")}</strong>
          </>
        }
      >
        <Options
          name="result"
          options={results}
          value={state.executionMode}
          recommended="paste"
          badge={t("aw.result_recommended")}
          onChange={(executionMode) => set({ executionMode })}
        />
      </Question>
    ),
    paste_timing: () => (
      <Question title={t("aw.paste_timing_title")} intro={t("aw.paste_timing_intro")}>
        <Options
          name="timing"
          options={timings}
          value={state.pasteTiming}
          recommended="immediate"
          badge={t("aw.timing_recommended")}
          onChange={(pasteTiming) => set({ pasteTiming })}
        />
      </Question>
    ),
    advanced: () => (
      <Question title={t("aw.advanced_title")} intro={t("aw.advanced_intro")}>
        <Check
          label={t("aw.advanced_auto_copy_label")}
          hint={t("aw.advanced_auto_copy_hint")}
          checked={state.autoCopyBefore}
          onChange={(autoCopyBefore) => set({ autoCopyBefore })}
        />
        <Check
          label={t("aw.advanced_auto_enter_label")}
          hint={t("aw.advanced_auto_enter_hint")}
          checked={state.autoEnter}
          onChange={(autoEnter) => set({ autoEnter })}
        />
      </Question>
    ),
    overlay: () => {
      const minimum = state.overlayDisplayType === "popup" ? 1 : 0;
      return (
        <Question title={t("aw.overlay_title")} intro={t("aw.overlay_intro")}>
          <Options
            name="overlay"
            options={overlays}
            value={state.overlayMode}
            recommended="button"
            badge={t("aw.overlay_recommended")}
            onChange={(overlayMode) => set({ overlayMode })}
          />
          <Field label={t("label.overlay_display_type")}>
            {(id) => (
              <select
                id={id}
                className="inline-input ty-small"
                value={state.overlayDisplayType}
                onChange={(event) => {
                  const overlayDisplayType = event.target.value as WizardState["overlayDisplayType"];
                  set({
                    overlayDisplayType,
                    overlayDuration: Math.max(overlayDisplayType === "popup" ? 1 : 0, state.overlayDuration),
                  });
                }}
              >
                {overlayChoices(t).displayTypes.map(({ value, label }) => (
                  <option key={value} value={value}>
                    {label}
                  </option>
                ))}
              </select>
            )}
          </Field>
          <Field label={t("aw.overlay_position_label")} hint={t("aw.overlay_position_hint")}>
            {(id) => (
              <select
                id={id}
                className="inline-input ty-small"
                value={state.overlayPosition}
                onChange={(event) =>
                  set({ overlayPosition: event.target.value as WizardState["overlayPosition"] })
                }
              >
                {overlayChoices(t).positions.map(({ value, label }) => (
                  <option key={value} value={value}>
                    {label}
                  </option>
                ))}
              </select>
            )}
          </Field>
          <label className="aw-field">
            <span className="ty-small">
              {t("aw.overlay_duration_label")}: {state.overlayDuration}s
            </span>
            <span className="ty-micro aw-hint">{t("aw.overlay_duration_hint")}</span>
            <input
              type="range"
              min={minimum}
              max={60}
              value={Math.max(minimum, state.overlayDuration)}
              onChange={(event) => set({ overlayDuration: Number(event.target.value) })}
            />
          </label>
        </Question>
      );
    },
    chain: () => {
      const linked = new Set(store.actions.map((action) => action.chained_action_id).filter(Boolean));
      const eligible = store.actions.filter((action) => !linked.has(action.id) && !isSpeechAction(action));
      return (
        <Question title={t("aw.chain_title")} intro={t("aw.chain_intro")}>
          <div className="aw-examples ty-small">
            <strong>{t("aw.chain_examples_title")}</strong>
            <ul>
              <li>{t("aw.chain_example_1")}</li>
              <li>{t("aw.chain_example_2")}</li>
              <li>{t("aw.chain_example_3")}</li>
            </ul>
          </div>
          <select
            className="inline-input ty-small"
            aria-label={t("aw.chain_title")}
            value={state.chainedActionId ?? ""}
            onChange={(event) => set({ chainedActionId: event.target.value || null })}
          >
            <option value="">{t("action.chain_none")}</option>
            {eligible.map((action) => (
              <option key={action.id} value={action.id}>
                {action.name}
              </option>
            ))}
          </select>
          <p className="ty-micro aw-hint">{t("aw.chain_none_hint")}</p>
        </Question>
      );
    },
    summary: () => {
      const yesNo = (on: boolean) => t(on ? "aw.summary_yes" : "aw.summary_no");
      const chained = store.actions.find((action) => action.id === state.chainedActionId);
      const typeKey = types.find((entry) => entry.type === state.type)?.key ?? "ai";
      const rows: [string, string][] = [
        ["aw.summary_type", t(`aw.type_${typeKey}_title`)],
        ["aw.summary_name", state.name || "—"],
        ...(state.type !== "local_transform"
          ? [["aw.summary_prompt", summaryText(state)] as [string, string]]
          : []),
        ["aw.summary_hidden", yesNo(state.hidden)],
        ["aw.summary_result", t(labelOf(results, state.executionMode))],
        ["aw.summary_timing", t(labelOf(timings, state.pasteTiming))],
        ["aw.summary_auto_copy", yesNo(state.autoCopyBefore)],
        ["aw.summary_auto_enter", yesNo(state.autoEnter)],
        ["aw.summary_overlay", t(labelOf(overlays, state.overlayMode))],
        ["aw.summary_chain", state.chainedActionId ? (chained?.name ?? "—") : t("aw.summary_chain_none")],
      ];
      return (
        <Question title={t("aw.summary_title")} intro={t("aw.summary_intro")}>
          <table className="aw-summary ty-small">
            <tbody>
              {rows.map(([key, value]) => (
                <tr key={key}>
                  <th scope="row">{t(key)}</th>
                  <td>{value}</td>
                </tr>
              ))}
            </tbody>
          </table>
          {state.type === "ai_transform" && (
            <div className="aw-provider">
              <div className="ty-small">
                <strong>{t("aw.summary_provider")}</strong>
              </div>
              <p className="ty-micro aw-hint">{t("aw.summary_provider_hint")}</p>
              {llmConnections.length === 0 ? (
                <p className="ty-small">{t("aw.summary_provider_none")}</p>
              ) : (
                <ul className="aw-provider__list ty-small">
                  {llmConnections.map((connection) => (
                    <li key={connection.connection_id}>
                      {connection.display_name}
                      {connection.connection_id === store.activeDefaults.llm &&
                        ` ${t("aw.summary_provider_default")}`}
                    </li>
                  ))}
                </ul>
              )}
            </div>
          )}
        </Question>
      );
    },
  };

  return (
    <Modal open variant="wizard" className="action-wizard" draggable onClose={onClose} maxWidth={560}>
      <header className="aw-header">
        <div>
          <h3 className="ty-heading">{t("aw.title")}</h3>
          <span className="ty-micro aw-step">
            {t("aw.step_of")
              .replaceAll("{current}", String(stepIndex + 1))
              .replaceAll("{total}", String(steps.length))}
          </span>
        </div>
        <Button variant="close" aria-label={t("label.close")} onClick={onClose}>
          <X size={14} aria-hidden="true" />
        </Button>
      </header>
      <ol className="aw-dots" aria-hidden="true">
        {steps.map((entry, at) => (
          <li
            key={entry}
            className={at < stepIndex ? "is-done" : at === stepIndex ? "is-active" : undefined}
          />
        ))}
      </ol>
      <div className="aw-body">{body[step]()}</div>
      {step !== "type" && (
        <footer className="aw-footer">
          <Button variant="secondary" onClick={() => setStepIndex(Math.max(0, stepIndex - 1))}>
            {t("aw.back")}
          </Button>
          {step === "summary" ? (
            <Button busy={creating} onClick={() => void create()}>
              {t("aw.create")}
            </Button>
          ) : (
            <Button disabled={!stepComplete(step, state)} onClick={() => setStepIndex(stepIndex + 1)}>
              {t("aw.next")}
            </Button>
          )}
        </footer>
      )}
    </Modal>
  );
}

function DefineStep({
  state,
  set,
  setState,
}: {
  state: WizardState;
  set: (change: Partial<WizardState>) => void;
  setState: (next: WizardState) => void;
}) {
  const { t, state: store } = useApp();
  const hide = (
    <Check
      label={t("aw.visibility_hide_label")}
      hint={t("aw.visibility_hide_hint")}
      checked={state.hidden}
      onChange={(hidden) => set({ hidden })}
    />
  );
  const nameField = (label: string, hint: string, onChange: (name: string) => void) => (
    <Field label={t(label)} hint={t(hint)}>
      {(id) => (
        <AppInput
          id={id}
          placeholder={t("aw.ai_name_placeholder")}
          value={state.name}
          onChange={(event) => event.target.value.length <= longestName && onChange(event.target.value)}
        />
      )}
    </Field>
  );
  if (state.type === "ai_transform") {
    const preview = state.promptText.replace("{selected_text}", t("aw.preview_sample_text"));
    return (
      <Question title={t("aw.ai_prompt_title")} intro={t("aw.ai_prompt_intro")}>
        <div className="aw-templates">
          {aiTemplates.map((key) => (
            <Button
              key={key}
              variant="segment"
              active={state.name === t(`${key}_goal`)}
              onClick={() =>
                set({
                  name: t(`${key}_goal`),
                  description: t(`${key}_desc`),
                  ...(state.promptEdited ? {} : { promptText: t(`${key}_prompt`) }),
                })
              }
            >
              {t(key)}
            </Button>
          ))}
        </div>
        {nameField("aw.ai_name_label", "aw.ai_name_hint", (name) => setState(withAiName(state, name)))}
        <Field label={t("aw.ai_prompt_label")} hint={t("aw.ai_prompt_hint")}>
          {(id) => (
            <TextArea
              id={id}
              rows={4}
              value={state.promptText}
              onChange={(event) => set({ promptText: event.target.value, promptEdited: true })}
            />
          )}
        </Field>
        {state.promptText && (
          <div className="aw-preview">
            <span className="ty-micro">{t("aw.ai_preview_label")}</span>
            <pre className="ty-small">{preview}</pre>
          </div>
        )}
        {hide}
      </Question>
    );
  }
  if (state.type === "static_text_paste")
    return (
      <Question title={t("aw.text_title")} intro={t("aw.text_intro")}>
        <Field label={t("aw.text_label")} hint={t("aw.text_hint")}>
          {(id) => (
            <TextArea
              id={id}
              rows={6}
              placeholder={t("aw.text_placeholder")}
              value={state.staticText}
              onChange={(event) =>
                setState(withStaticText(state, event.target.value, t("aw.text_paste_default_desc")))
              }
            />
          )}
        </Field>
        {nameField("aw.text_name_label", "aw.text_name_hint", (name) => set({ name }))}
        {hide}
      </Question>
    );
  const templateLabels = regexTemplates.map((template) => t(template.label));
  return (
    <Question title={t("aw.regex_title")} intro={t("aw.regex_intro")}>
      <RegexTemplatePicker
        pattern={state.pattern}
        onAssistant={() => {
          claimRegexAssistant(owner);
          openRegexAssistant(t("chat.wizard_greeting"), store.connections).catch((error) =>
            logError("Failed to open AI Helper", error),
          );
        }}
        onChoose={(template) =>
          set({
            pattern: template.pattern,
            replacement: template.replacement,
            description: t(`${template.label}_desc`),
            ...(!state.name || templateLabels.includes(state.name) ? { name: t(template.label) } : {}),
          })
        }
      />
      <p className="ty-micro aw-hint">{t("aw.regex_ai_hint")}</p>
      <Field label={t("aw.regex_pattern_label")}>
        {(id) => (
          <AppInput
            id={id}
            monospace
            placeholder={t("placeholder.regex_pattern")}
            value={state.pattern}
            onChange={(event) => set({ pattern: event.target.value })}
          />
        )}
      </Field>
      <Field label={t("aw.regex_replacement_label")}>
        {(id) => (
          <AppInput
            id={id}
            monospace
            placeholder={t("placeholder.regex_replacement")}
            value={state.replacement}
            onChange={(event) => set({ replacement: event.target.value })}
          />
        )}
      </Field>
      {nameField("aw.regex_name_label", "aw.regex_name_hint", (name) => set({ name }))}
      {hide}
    </Question>
  );
}

function Question({ title, intro, children }: { title: string; intro?: ReactNode; children: ReactNode }) {
  return (
    <section className="aw-question">
      <h4 className="ty-body">{title}</h4>
      {intro && <p className="ty-small aw-intro">{intro}</p>}
      {children}
    </section>
  );
}

function Options<V extends string>({
  name,
  options,
  value,
  recommended,
  badge,
  onChange,
}: {
  name: string;
  options: readonly { value: V; label: string; hint: string }[];
  value: V;
  recommended: V;
  badge: string;
  onChange: (value: V) => void;
}) {
  const { t } = useApp();
  return (
    <div className="aw-options" role="radiogroup">
      {options.map((option) => (
        <label key={option.value} className={`aw-option${option.value === value ? " is-selected" : ""}`}>
          <input
            type="radio"
            name={`aw-${name}`}
            checked={option.value === value}
            onChange={() => onChange(option.value)}
          />
          <span className="aw-option__text">
            <span className="ty-body-sm">
              {t(option.label)}
              {option.value === recommended && <span className="aw-badge ty-micro">{badge}</span>}
            </span>
            <span className="ty-micro aw-hint">{t(option.hint)}</span>
          </span>
        </label>
      ))}
    </div>
  );
}

function Check({
  label,
  hint,
  checked,
  onChange,
}: {
  label: string;
  hint: string;
  checked: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <label className="aw-check">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      <span>
        <span className="ty-body-sm">{label}</span>
        <span className="ty-micro aw-hint">{hint}</span>
      </span>
    </label>
  );
}
