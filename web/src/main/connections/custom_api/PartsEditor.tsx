import { useApp } from "../../../runtime/AppProvider";
import { AppInput, Button, CompactSelect } from "../../../widgets";
import { RemoveButton, Section, type StepSectionProps } from "./CapiControls";
import { maxParts, type Part, removed, replaced, withOptional, withPartAdded } from "./customApiRules";

/** The parts of a multipart body. */
export function PartsEditor({ step, onChange }: StepSectionProps) {
  const { t } = useApp();
  const parts = step.multipart_parts ?? [];
  const set = (at: number, part: Part) => onChange({ ...step, multipart_parts: replaced(parts, at, part) });
  return (
    <Section title={t("customApi.multipart.parts")}>
      {parts.map((part, at) => (
        <div className="capi-part" key={at}>
          <div className="capi-row">
            <AppInput
              className="capi-grow"
              value={part.name}
              placeholder={t("customApi.multipart.partName")}
              onChange={(e) => set(at, { ...part, name: e.target.value })}
            />
            <CompactSelect
              value={part.part_type}
              onChange={(e) => set(at, { ...part, part_type: e.target.value as Part["part_type"] })}
            >
              <option value="text">{t("customApi.multipart.partType.text")}</option>
              <option value="file">{t("customApi.multipart.partType.file")}</option>
            </CompactSelect>
            <RemoveButton
              label={t("label.delete")}
              onClick={() => onChange({ ...step, multipart_parts: removed(parts, at) })}
            />
          </div>
          <AppInput
            monospace
            value={part.value}
            placeholder={t("customApi.multipart.partValue")}
            onChange={(e) => set(at, { ...part, value: e.target.value })}
          />
          {part.part_type === "file" && (
            <>
              <div className="capi-row">
                <AppInput
                  className="capi-grow"
                  value={part.filename ?? ""}
                  placeholder={t("customApi.multipart.filename")}
                  onChange={(e) => set(at, withOptional(part, "filename", e.target.value))}
                />
                <AppInput
                  className="capi-grow"
                  value={part.content_type ?? ""}
                  placeholder={t("customApi.multipart.contentType")}
                  onChange={(e) => set(at, withOptional(part, "content_type", e.target.value))}
                />
              </div>
              <span className="capi-hint ty-micro">{t("customApi.multipart.fileHint")}</span>
            </>
          )}
        </div>
      ))}
      <Button
        variant="secondary"
        disabled={parts.length >= maxParts}
        onClick={() => onChange(withPartAdded(step))}
      >
        {t("customApi.multipart.addPart")}
      </Button>
    </Section>
  );
}
