import { useApp } from "../../runtime/AppProvider";
import type { ProviderPreset } from "../../runtime/records";
import { FormField } from "../../widgets/FormField";
import { CompactSelect } from "../../widgets/inputs";
import type { ConnectionForm } from "./connectionRules";
import type { ConnectionEditor } from "./useConnectionEditor";

interface ApiFieldProps {
  editor: ConnectionEditor;
  preset: ProviderPreset;
}

/** How the connection signs in, where the service offers more than one way; a change drops the typed secrets. */
export function AuthMethodField({ editor, preset }: ApiFieldProps) {
  const { t } = useApp();
  const { form, setForm } = editor;
  return (
    <FormField label={t("label.auth_method")} labelVariant="small" layout="wide" gap={4}>
      <CompactSelect
        aria-label={t("label.auth_method")}
        value={form.auth_method ?? "api_key"}
        onChange={(event) => {
          const { token_url: _url, ...rest } = editor.latest();
          for (const field of ["apiKey", "clientId", "clientSecret", "appKey"] as const)
            editor.setSecret(field, "");
          const next = { ...rest, auth_method: event.target.value as ConnectionForm["auth_method"] };
          setForm(next);
          void editor.saveForm(next);
        }}
      >
        {preset.supported_auth_methods.map((method) => (
          <option key={method} value={method}>
            {t(method === "oauth2" ? "label.auth_oauth2" : "label.auth_api_key")}
          </option>
        ))}
      </CompactSelect>
    </FormField>
  );
}

/** Which of the service's interfaces the connection speaks. */
export function ApiFormatField({ editor, preset }: ApiFieldProps) {
  const { t } = useApp();
  const { form, setForm } = editor;
  return (
    <FormField label={t("label.api_format")} labelVariant="small" layout="wide" gap={4}>
      <CompactSelect
        aria-label={t("label.api_format")}
        value={form.api_format ?? "legacy"}
        onChange={(event) => {
          const format = event.target.value;
          const { api_version, ...rest } = editor.latest();
          const next = {
            ...rest,
            ...(format === "v1" ? {} : { api_version }),
            api_format: format === "legacy" ? null : format,
          };
          setForm(next);
          void editor.saveForm(next);
        }}
      >
        {(preset.supported_api_formats ?? []).map((format) => {
          const key = `label.api_format_${format}`;
          const text = t(key);
          return (
            <option key={format} value={format}>
              {text === key ? format : text}
            </option>
          );
        })}
      </CompactSelect>
    </FormField>
  );
}
