import { X } from "lucide-react";
import { useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { windowEvents } from "../../runtime/bridge";
import { logError } from "../../runtime/log";
import type { ActionDefinition } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { FormField } from "../../widgets/FormField";
import { AppInput, TextArea } from "../../widgets/inputs";
import { Tooltip } from "../../widgets/Tooltip";
import { RegexTemplatePicker } from "./RegexTemplatePicker";
import { claimRegexAssistant, openRegexAssistant, regexHelpExamples } from "./regexTemplates";
import type { ActionEdit } from "./useActionRecord";
import { useAppliedRegex } from "./useAppliedRegex";
import { useRegexPreview } from "./useRegexPreview";

/** The pattern and replacement of a regex action, with its help, its templates and a live preview. */
export function RegexEditor({ action, edit }: { action: ActionDefinition; edit: ActionEdit }) {
  const { t, state } = useApp();
  const stored = action.local_transform_config;
  const [pattern, setPattern] = useState(stored?.pattern ?? "");
  const [replacement, setReplacement] = useState(stored?.replacement ?? "");
  const [sample, setSample] = useState("");
  const [helpOpen, setHelpOpen] = useState(false);
  const preview = useRegexPreview(pattern, replacement, sample);

  // Typing is kept through refreshes that bring the same stored values back.
  useEffect(() => setPattern(stored?.pattern ?? ""), [stored?.pattern]);
  useEffect(() => setReplacement(stored?.replacement ?? ""), [stored?.replacement]);

  const store = (nextPattern: string, nextReplacement: string) =>
    edit({ local_transform_config: { type: "regex", pattern: nextPattern, replacement: nextReplacement } });
  const take = (nextPattern: string, nextReplacement: string) => {
    setPattern(nextPattern);
    setReplacement(nextReplacement);
    void store(nextPattern, nextReplacement);
  };
  useAppliedRegex(action.id, true, take);

  const openAssistant = () => {
    claimRegexAssistant(action.id);
    openRegexAssistant(t("chat.wizard_greeting"), state.connections).catch((error) => {
      logError("Failed to open AI Helper", error);
      windowEvents.raise("action-error", { message: t("error.ai_helper_open_failed"), level: "error" });
    });
  };

  const onBlur = () => {
    if (pattern !== (stored?.pattern ?? "") || replacement !== (stored?.replacement ?? ""))
      void store(pattern, replacement);
  };

  return (
    <div className="regex-editor">
      <RegexTemplatePicker
        pattern={pattern}
        onAssistant={openAssistant}
        onChoose={(template) => take(template.pattern, template.replacement)}
      />
      <div className="regex-editor__field">
        <div className="regex-editor__label-row">
          <label className="ty-small" htmlFor={`${action.id}-pattern`}>
            {t("label.regex_pattern")}
          </label>
          <Tooltip content={t("label.regex_help")}>
            <Button
              variant="icon"
              className="regex-editor__help-btn"
              aria-label={t("label.regex_help")}
              aria-expanded={helpOpen}
              onClick={() => setHelpOpen(!helpOpen)}
            >
              ?
            </Button>
          </Tooltip>
        </div>
        <AppInput
          id={`${action.id}-pattern`}
          monospace
          className="regex-editor__input"
          placeholder={t("placeholder.regex_pattern")}
          value={pattern}
          onChange={(event) => setPattern(event.target.value)}
          onBlur={onBlur}
        />
      </div>
      <div className="regex-editor__field">
        <label className="ty-small" htmlFor={`${action.id}-replacement`}>
          {t("label.regex_replacement")}
        </label>
        <AppInput
          id={`${action.id}-replacement`}
          monospace
          className="regex-editor__input"
          placeholder={t("placeholder.regex_replacement")}
          value={replacement}
          onChange={(event) => setReplacement(event.target.value)}
          onBlur={onBlur}
        />
      </div>
      {helpOpen && <RegexHelp onClose={() => setHelpOpen(false)} />}
      <div className="regex-preview">
        <div className="ty-small regex-preview__title">{t("label.regex_preview")}</div>
        <div className="regex-preview__panes">
          <FormField
            labelVariant="small"
            layout="wide"
            gap={4}
            label={t("label.regex_before")}
            className="regex-preview__pane"
          >
            {(id) => (
              <TextArea
                id={id}
                monospace
                rows={5}
                placeholder={t("placeholder.regex_before")}
                value={sample}
                onChange={(event) => setSample(event.target.value)}
              />
            )}
          </FormField>
          <FormField
            labelVariant="small"
            layout="wide"
            gap={4}
            label={t("label.regex_after")}
            className="regex-preview__pane"
          >
            {(id) => (
              <TextArea
                id={id}
                monospace
                rows={5}
                readOnly
                className={preview.error ? "regex-preview__error" : undefined}
                aria-invalid={preview.error ? true : undefined}
                value={preview.error ?? preview.result}
              />
            )}
          </FormField>
        </div>
      </div>
    </div>
  );
}

function RegexHelp({ onClose }: { onClose: () => void }) {
  const { t } = useApp();
  const references: [string, string][] = [
    ["label.regex_help_characters", "label.regex_help_ref_characters"],
    ["label.regex_help_quantifiers", "label.regex_help_ref_quantifiers"],
    ["label.regex_help_anchors", "label.regex_help_ref_anchors"],
  ];
  return (
    <section className="regex-help glass-pane" aria-label={t("label.regex_help")}>
      <header className="regex-help__header">
        <h4 className="ty-body-sm">{t("label.regex_help")}</h4>
        <Button variant="close" aria-label={t("label.close")} onClick={onClose}>
          <X size={12} aria-hidden="true" />
        </Button>
      </header>
      <h5 className="ty-small">{t("label.regex_help_examples")}</h5>
      <table className="regex-help__table ty-micro">
        <thead>
          <tr>
            <th>{t("label.regex_help_th_pattern")}</th>
            <th>{t("label.regex_help_th_replacement")}</th>
            <th>{t("label.regex_help_th_description")}</th>
          </tr>
        </thead>
        <tbody>
          {regexHelpExamples.map((example) => (
            <tr key={example.pattern}>
              <td>
                <code>{example.pattern}</code>
              </td>
              <td>
                {example.italic ? <em>{t(example.replacement)}</em> : <code>{example.replacement}</code>}
              </td>
              <td>{t(example.description)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <h5 className="ty-small">{t("label.regex_help_pattern_syntax")}</h5>
      <div className="regex-help__columns">
        {references.map(([title, text]) => (
          <div key={title}>
            <div className="ty-micro regex-help__subtitle">{t(title)}</div>
            <pre className="ty-mono regex-help__ref">{t(text)}</pre>
          </div>
        ))}
      </div>
      <h5 className="ty-small">{t("label.regex_help_replacement")}</h5>
      <pre className="ty-mono regex-help__ref">{t("label.regex_help_ref_replacement")}</pre>
    </section>
  );
}
