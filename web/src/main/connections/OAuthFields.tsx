import { useApp } from "../../runtime/AppProvider";
import { FormField } from "../../widgets/FormField";
import { AppInput } from "../../widgets/inputs";
import { shortMask } from "./secretMasks";
import type { ConnectionEditor } from "./useConnectionEditor";

export function OAuthFields({ editor }: { editor: ConnectionEditor }) {
  const { t } = useApp();
  const { form, secrets } = editor;
  const stored = editor.editing && editor.hasStoredSecret;
  const secret = (field: "clientId" | "clientSecret" | "appKey", key: string) => (
    <AppInput
      type="password"
      autoComplete="off"
      aria-label={t(key)}
      placeholder={stored && !secrets[field] ? `${shortMask} ${t(key)}` : t(key)}
      value={secrets[field]}
      onChange={(event) => editor.setSecret(field, event.target.value)}
      onBlur={editor.onSecretBlur}
    />
  );
  return (
    <div className="oauth-fields">
      <FormField label={t("placeholder.token_url")} labelVariant="small" layout="wide" gap={4}>
        <AppInput
          aria-label={t("placeholder.token_url")}
          placeholder={t("placeholder.token_url")}
          value={form.token_url ?? ""}
          onChange={(event) => editor.setForm({ ...editor.latest(), token_url: event.target.value || null })}
          onBlur={() => editor.onAddressBlur("token_url")}
        />
      </FormField>
      {secret("clientId", "placeholder.client_id")}
      {secret("clientSecret", "placeholder.client_secret")}
      {secret("appKey", "placeholder.app_key")}
    </div>
  );
}
