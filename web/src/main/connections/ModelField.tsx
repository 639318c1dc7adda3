import { RefreshCw } from "lucide-react";
import { useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { Button } from "../../widgets/Button";
import { FormField } from "../../widgets/FormField";
import { AppInput } from "../../widgets/inputs";
import { SuggestionList } from "../../widgets/SuggestionList";
import { Tooltip } from "../../widgets/Tooltip";
import { useOutsideClick } from "../../widgets/useOutsideClick";
import { modelSuggestionSections } from "./connectionRules";
import type { ConnectionEditor } from "./useConnectionEditor";

export function ModelField({ editor }: { editor: ConnectionEditor }) {
  const { t } = useApp();
  const { form, preset } = editor;
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useOutsideClick([box], () => setOpen(false), open);
  const sections = modelSuggestionSections(preset, form.model_id ?? "");
  const recommended = preset?.recommended_model;
  return (
    <FormField label={t("label.model")} labelVariant="small" layout="wide" gap={4}>
      <div className="model-field" ref={box}>
        <div className="model-field__row">
          <AppInput
            aria-label={t("label.model")}
            autoComplete="off"
            placeholder={
              recommended
                ? t("hint.recommended_model").replaceAll("{model}", recommended)
                : t("placeholder.model_id")
            }
            value={form.model_id ?? ""}
            onFocus={() => setOpen(true)}
            onChange={(event) => {
              editor.onModelChange(event.target.value);
              setOpen(true);
            }}
            onBlur={editor.onModelBlur}
          />
          <Tooltip content={t("label.refresh_models")}>
            <Button
              variant="icon"
              aria-label={t("label.refresh_models")}
              disabled={editor.refreshingModels}
              onClick={() => void editor.refreshModels(false)}
            >
              <RefreshCw
                size={13}
                className={editor.refreshingModels ? "spin" : undefined}
                aria-hidden="true"
              />
            </Button>
          </Tooltip>
        </div>
        {open && (
          <SuggestionList
            sections={sections.map((section) => ({
              key: section.key,
              title: t(section.labelKey),
              items: section.models,
            }))}
            current={form.model_id ?? ""}
            onPick={(model) => {
              editor.onModelChange(model);
              setOpen(false);
            }}
          />
        )}
      </div>
    </FormField>
  );
}
