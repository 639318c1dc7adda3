import { useApp } from "../../../runtime/AppProvider";
import { AppInput, CompactSelect } from "../../../widgets";
import { Section, type StepSectionProps } from "./CapiControls";
import { authFor, type ShownAuth, shownAuthName, shownAuthType } from "./customApiRules";

export function AuthEditor({ step, onChange }: StepSectionProps) {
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
