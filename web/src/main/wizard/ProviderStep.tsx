import { useApp } from "../../runtime/AppProvider";
import type { ProviderPreset } from "../../runtime/records";
import { Button } from "../../widgets/Button";

export function ProviderStep({
  presets,
  title,
  onChoose,
  onBack,
}: {
  presets: ProviderPreset[];
  title: string;
  onChoose: (preset: ProviderPreset) => void;
  onBack: () => void;
}) {
  const { t } = useApp();
  const groups = [
    { key: "cloud", label: t("wizard.cloud_providers") },
    { key: "local", label: t("wizard.local_providers") },
  ];
  return (
    <div className="wizard-step">
      <h3 className="ty-heading">{title}</h3>
      {groups.map((group) => {
        const members = presets.filter((preset) => preset.provider_class === group.key);
        if (!members.length) return null;
        return (
          <section key={group.key} className="wizard-group">
            <h4 className="ty-small wizard-group__title">{group.label}</h4>
            <div className="provider-cards">
              {members.map((preset) => {
                const advanced =
                  preset.has_custom_config && Object.keys(preset.curated_models ?? {}).length === 0;
                return (
                  <button
                    key={preset.provider_id}
                    type="button"
                    className="provider-card"
                    disabled={advanced}
                    title={advanced ? t("wizard.advanced_only") : undefined}
                    onClick={() => onChoose(preset)}
                  >
                    <span className="provider-card__letter" aria-hidden="true">
                      {(preset.display_name || preset.provider_id).charAt(0).toUpperCase()}
                    </span>
                    <span className="provider-card__name ty-body">{preset.display_name}</span>
                    <span className="provider-card__badges">
                      {advanced ? (
                        <span className="ty-micro">{t("wizard.advanced_only")}</span>
                      ) : (
                        preset.capabilities.map((capability) => (
                          <span key={capability} className="capability-chip ty-micro">
                            {capability.toUpperCase()}
                          </span>
                        ))
                      )}
                    </span>
                  </button>
                );
              })}
            </div>
          </section>
        );
      })}
      <div className="wizard-buttons">
        <Button variant="secondary" onClick={onBack}>
          {t("wizard.back")}
        </Button>
      </div>
    </div>
  );
}
