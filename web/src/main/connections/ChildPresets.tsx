import { useApp } from "../../runtime/AppProvider";
import { Button } from "../../widgets/Button";
import type { ConnectionEditor } from "./useConnectionEditor";

export function ChildPresets({ editor }: { editor: ConnectionEditor }) {
  const { state, t } = useApp();
  const { form, preset } = editor;
  const caps = form.capabilities;
  if (
    !preset?.child_presets.length ||
    !(caps.includes("llm") || caps.includes("vision")) ||
    caps.includes("stt")
  )
    return null;
  const children = state.connections.filter((candidate) => candidate.parent_id === form.connection_id);
  return (
    <div className="child-presets">
      <p className="ty-small form-note">{t("tip.model_mapping")}</p>
      {preset.child_presets.map((child) => (
        <div key={child.preset_id} className="child-presets__row">
          <span className="ty-small">{child.model_id}</span>
          <Button
            variant="secondary"
            disabled={children.some((existing) => existing.model_id === child.model_id)}
            onClick={() => void editor.onCreateChild(child.preset_id)}
          >
            {t(child.label)}
            {child.preset_id === "audio" && <span className="ty-micro"> {t("label.recommended")}</span>}
          </Button>
        </div>
      ))}
    </div>
  );
}
