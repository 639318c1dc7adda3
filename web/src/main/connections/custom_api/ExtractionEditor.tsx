import { useApp } from "../../../runtime/AppProvider";
import type { CustomApiStep } from "../../../runtime/records";
import { AppInput, Button, CompactSelect } from "../../../widgets";
import { RemoveButton, Section, type StepSectionProps } from "./CapiControls";
import { newExtraction, removed, replaced } from "./customApiRules";

/** The variables taken from a step's response. */
export function ExtractionEditor({ step, onChange }: StepSectionProps) {
  const { t } = useApp();
  const patch = (change: Partial<CustomApiStep>) => onChange({ ...step, ...change });
  return (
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
      <Button variant="secondary" onClick={() => patch({ extract: [...step.extract, newExtraction()] })}>
        {t("customApi.addExtraction")}
      </Button>
    </Section>
  );
}
