import { Fragment } from "react";
import { useApp } from "../../runtime/AppProvider";
import { FormField } from "../../widgets/FormField";
import { CompactSelect } from "../../widgets/inputs";
import type { ConnectionEditor } from "./useConnectionEditor";

/** The service a connection speaks to: chosen from the list, or inherited from its parent. */
export function ProviderField({ editor, inherited }: { editor: ConnectionEditor; inherited: string }) {
  const { state, t } = useApp();
  const { form, preset } = editor;
  const visible = state.providers.filter((candidate) => !candidate.hidden);
  return form.parent_id ? (
    <FormField label={t("label.provider")} labelVariant="small" layout="wide" gap={4}>
      <div className="inherited-box ty-small">
        {preset?.display_name || form.provider_id} · {inherited}
      </div>
    </FormField>
  ) : (
    <FormField label={t("label.provider")} labelVariant="small" layout="wide" gap={4}>
      <CompactSelect
        aria-label={t("label.provider")}
        value={form.provider_id ?? ""}
        onChange={(event) => void editor.onProviderChange(event.target.value)}
      >
        <option value="">{t("label.select_provider")}</option>
        {visible.map((candidate, index) => (
          <Fragment key={candidate.provider_id}>
            {candidate.provider_class === "local" && visible[index - 1]?.provider_class === "cloud" && (
              <option disabled>{t("label.local_providers")}</option>
            )}
            <option value={candidate.provider_id}>{candidate.display_name}</option>
          </Fragment>
        ))}
        <option disabled>{"─".repeat(20)}</option>
        <option disabled>{t("label.missing_provider_hint")}</option>
      </CompactSelect>
    </FormField>
  );
}
