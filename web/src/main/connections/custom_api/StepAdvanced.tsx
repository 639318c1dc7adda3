import { ChevronDown, ChevronRight, TriangleAlert } from "lucide-react";
import { useState } from "react";
import { useApp } from "../../../runtime/AppProvider";
import type { CustomApiStep } from "../../../runtime/records";
import { AppInput, CompactSelect } from "../../../widgets";
import { NumberInput } from "../../../widgets/NumberInput";
import { StepField } from "./CapiControls";
import { newLoop, withOptional } from "./customApiRules";

/** A step's timeout, condition and loop, folded away until asked for. */
export function StepAdvanced({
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
          <StepField label={t("customApi.timeout")}>
            <NumberInput
              aria-label={t("customApi.timeout")}
              min={1}
              max={300}
              empty={null}
              width="sm"
              value={step.timeout_secs}
              placeholder={t("customApi.timeoutPlaceholder")}
              onValue={(seconds) => optional("timeout_secs", seconds ?? undefined)}
            />
          </StepField>
          <StepField label={t("customApi.condition")} hint={t("customApi.conditionHint")}>
            <AppInput
              aria-label={t("customApi.condition")}
              monospace
              value={step.condition ?? ""}
              placeholder={t("customApi.conditionPlaceholder")}
              onChange={(e) => optional("condition", e.target.value)}
            />
          </StepField>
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
              <StepField label={t("customApi.loop.maxIterations")}>
                <NumberInput
                  aria-label={t("customApi.loop.maxIterations")}
                  min={1}
                  max={30}
                  width="sm"
                  value={loop.max_iterations}
                  onValue={(iterations) =>
                    onChange({ ...step, loop_config: { ...loop, max_iterations: iterations ?? 1 } })
                  }
                />
              </StepField>
              <StepField label={t("customApi.loop.breakWhen")}>
                <AppInput
                  aria-label={t("customApi.loop.breakWhen")}
                  monospace
                  value={loop.break_when ?? ""}
                  placeholder={t("customApi.loop.breakWhenPlaceholder")}
                  onChange={(e) =>
                    onChange({ ...step, loop_config: withOptional(loop, "break_when", e.target.value) })
                  }
                />
              </StepField>
              <StepField label={t("customApi.loop.resultMode")}>
                <CompactSelect
                  aria-label={t("customApi.loop.resultMode")}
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
              </StepField>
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
