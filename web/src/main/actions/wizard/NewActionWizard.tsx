import { X } from "lucide-react";
import { type ReactNode, useEffect, useState } from "react";
import { useApp } from "../../../runtime/AppProvider";
import { ipc } from "../../../runtime/ipc";
import { logError } from "../../../runtime/log";
import type { ActionDefinition } from "../../../runtime/records";
import { Button } from "../../../widgets/Button";
import { Modal } from "../../../widgets/Modal";
import { connectionsOffering } from "../actionRules";
import { useAppliedRegex } from "../useAppliedRegex";
import { ChainStep } from "./ChainStep";
import { DefineStep, regexOwner } from "./DefineStep";
import { AdvancedStep, PasteTimingStep, ResultDeliveryStep } from "./DeliverySteps";
import { OverlayStep } from "./OverlayStep";
import { SummaryStep } from "./SummaryStep";
import { TypeStep } from "./TypeStep";
import {
  buildAction,
  initialWizardState,
  stepComplete,
  stepsFor,
  type WizardState,
  type WizardStep,
} from "./wizardFlow";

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
    regexOwner,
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
      <TypeStep
        state={state}
        onChoose={(type) => {
          set({ type });
          setStepIndex(1);
        }}
      />
    ),
    define: () => <DefineStep state={state} set={set} setState={setState} />,
    result_delivery: () => <ResultDeliveryStep state={state} set={set} />,
    paste_timing: () => <PasteTimingStep state={state} set={set} />,
    advanced: () => <AdvancedStep state={state} set={set} />,
    overlay: () => <OverlayStep state={state} set={set} />,
    chain: () => <ChainStep state={state} set={set} />,
    summary: () => <SummaryStep state={state} llmConnections={llmConnections} />,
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
