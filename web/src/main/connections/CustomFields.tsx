import { X } from "lucide-react";
import { useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import type { CustomField } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { AppInput, CompactSelect } from "../../widgets/inputs";
import { shortMask } from "./secretMasks";
import type { ConnectionEditor } from "./useConnectionEditor";

export function CustomFields({ editor }: { editor: ConnectionEditor }) {
  const { t } = useApp();
  const [open, setOpen] = useState(false);
  const fields = editor.form.custom_fields ?? [];
  const stored = editor.editing;
  const change = (index: number, update: Partial<CustomField>) =>
    editor.onCustomFieldsChange(fields.map((field, at) => (at === index ? { ...field, ...update } : field)));
  const typed = (index: number, update: Partial<CustomField>) =>
    editor.setForm({
      ...editor.latest(),
      custom_fields: fields.map((field, at) => (at === index ? { ...field, ...update } : field)),
    });
  return (
    <div className="custom-fields">
      <button type="button" className="link-btn ty-small" aria-expanded={open} onClick={() => setOpen(!open)}>
        {t("label.custom_fields")} ({fields.length}) {open ? "▲" : "▼"}
      </button>
      {open && (
        <>
          <p className="ty-small form-note">{t("hint.custom_fields")}</p>
          {fields.map((field, index) => (
            // Rows have no identity of their own but their place.
            <div key={index} className="custom-fields__row">
              <AppInput
                aria-label={t("placeholder.field_name")}
                placeholder={t("placeholder.field_name")}
                value={field.name}
                onChange={(event) => typed(index, { name: event.target.value })}
                onBlur={() => void editor.saveForm()}
              />
              <AppInput
                type={field.is_secret ? "password" : "text"}
                autoComplete="off"
                aria-label={t("placeholder.field_value")}
                placeholder={
                  field.is_secret && stored && !field.value ? shortMask : t("placeholder.field_value")
                }
                value={field.value}
                onChange={(event) => {
                  if (field.is_secret) editor.markFieldSecretDirty(field.name);
                  typed(index, { value: event.target.value });
                }}
                onBlur={() => (field.is_secret ? editor.onCustomFieldSecretBlur() : void editor.saveForm())}
              />
              <CompactSelect
                aria-label={t("label.transport_header")}
                value={field.transport}
                onChange={(event) =>
                  change(index, { transport: event.target.value as CustomField["transport"] })
                }
              >
                <option value="header">{t("label.transport_header")}</option>
                <option value="query">{t("label.transport_query")}</option>
                <option value="body">{t("label.transport_body")}</option>
              </CompactSelect>
              <label className="ty-small custom-fields__secret">
                <input
                  type="checkbox"
                  checked={field.is_secret}
                  onChange={(event) => change(index, { is_secret: event.target.checked, value: "" })}
                />
                {t("label.secret")}
              </label>
              <Button
                variant="icon"
                aria-label={t("label.delete")}
                onClick={() => editor.onCustomFieldsChange(fields.filter((_, at) => at !== index))}
              >
                <X size={12} aria-hidden="true" />
              </Button>
            </div>
          ))}
          <Button
            variant="secondary"
            onClick={() =>
              editor.onCustomFieldsChange([
                ...fields,
                { name: "", value: "", transport: "header", is_secret: false },
              ])
            }
          >
            {t("label.add_field")}
          </Button>
        </>
      )}
    </div>
  );
}
