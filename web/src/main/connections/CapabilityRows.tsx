import { useApp } from "../../runtime/AppProvider";
import type { Capability } from "../../runtime/records";
import { ToggleSwitch } from "../../widgets/ToggleSwitch";
import { capabilityLabelKeys, capabilityOrder } from "./connectionRules";
import { DefaultStar } from "./DefaultStar";
import type { ConnectionEditor } from "./useConnectionEditor";

export function CapabilityRows({ editor }: { editor: ConnectionEditor }) {
  const { t } = useApp();
  const { form } = editor;
  const selected = (capability: Capability) => form.capabilities.includes(capability);
  return (
    <div className="capability-rows">
      {capabilityOrder.map((capability) => {
        const label = t(capabilityLabelKeys[capability]);
        const isDefault = form.default_for.includes(capability);
        const tip = t(isDefault ? "tooltip.is_default" : "tooltip.set_default");
        return (
          <div key={capability} className="capability-row">
            <span className="capability-row__label">
              {selected(capability) && (
                <DefaultStar
                  on={isDefault}
                  tip={tip}
                  size={12}
                  disabled={editor.isFirstForCapability(capability)}
                  onToggle={() => void editor.onDefaultToggle(capability)}
                />
              )}
              <span className="ty-small">{label}</span>
            </span>
            <ToggleSwitch
              checked={selected(capability)}
              label={label}
              onChange={(on) => editor.onCapabilityToggle(capability, on)}
            />
          </div>
        );
      })}
      {(["stt", "vision"] as const).filter(selected).map((capability) => (
        <p key={capability} className="ty-small form-note">
          {t("hint.capability_model").replaceAll("{capability}", t(capabilityLabelKeys[capability]))}
        </p>
      ))}
    </div>
  );
}
