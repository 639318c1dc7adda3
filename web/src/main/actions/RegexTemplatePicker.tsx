import { Sparkles } from "lucide-react";
import { useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { Button } from "../../widgets/Button";
import { useOutsideClick } from "../../widgets/useOutsideClick";
import { type RegexTemplate, regexTemplates } from "./regexTemplates";

/** The regex assistant's button and the list of ready-made patterns, which closes on a press outside. */
export function RegexTemplatePicker({
  pattern,
  onAssistant,
  onChoose,
}: {
  pattern: string;
  onAssistant: () => void;
  onChoose: (template: RegexTemplate) => void;
}) {
  const { t } = useApp();
  const [open, setOpen] = useState(false);
  const row = useRef<HTMLDivElement>(null);
  useOutsideClick([row], () => setOpen(false), open);
  return (
    <div className="regex-picker" ref={row}>
      <div className="regex-picker__buttons">
        <Button variant="secondary" onClick={onAssistant}>
          <Sparkles size={13} aria-hidden="true" /> {t("chat.ai_helper_button")}
        </Button>
        <Button variant="secondary" aria-expanded={open} onClick={() => setOpen(!open)}>
          {t("aw.regex_templates_button")}
          {open ? " ▲" : " ▼"}
        </Button>
      </div>
      {open && (
        <ul
          className="regex-picker__list glass-pane floating-list"
          aria-label={t("aw.regex_templates_button")}
        >
          {regexTemplates.map((template) => {
            const selected = template.pattern === pattern;
            return (
              <li key={template.label}>
                <button
                  type="button"
                  className={`regex-picker__item${selected ? " is-selected" : ""}`}
                  aria-current={selected || undefined}
                  onClick={() => {
                    setOpen(false);
                    onChoose(template);
                  }}
                >
                  <span className="ty-body-sm">{t(template.label)}</span>
                  <span className="ty-micro regex-picker__desc">{t(`${template.label}_desc`)}</span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
