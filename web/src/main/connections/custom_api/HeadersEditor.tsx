import { useApp } from "../../../runtime/AppProvider";
import type { CustomApiStep } from "../../../runtime/records";
import { AppInput, Button } from "../../../widgets";
import { RemoveButton, Section, type StepSectionProps } from "./CapiControls";
import { removed, replaced } from "./customApiRules";

export function HeadersEditor({ step, onChange }: StepSectionProps) {
  const { t } = useApp();
  const patch = (change: Partial<CustomApiStep>) => onChange({ ...step, ...change });
  return (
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
  );
}
