import { useApp } from "../../../runtime/AppProvider";
import { logError } from "../../../runtime/log";
import { Button } from "../../../widgets/Button";
import { FormField } from "../../../widgets/FormField";
import { AppInput, TextArea } from "../../../widgets/inputs";
import { RegexTemplatePicker } from "../RegexTemplatePicker";
import { claimRegexAssistant, openRegexAssistant, regexTemplates } from "../regexTemplates";
import { Check, Question } from "./WizardQuestion";
import { aiTemplates, longestName, type WizardState, withAiName, withStaticText } from "./wizardFlow";

/** Who the regex assistant's answers go to while the wizard is open. */
export const regexOwner = "new-action-wizard";

/** The action's own content: its prompt, its text or its pattern, and its name. */
export function DefineStep({
  state,
  set,
  setState,
}: {
  state: WizardState;
  set: (change: Partial<WizardState>) => void;
  setState: (next: WizardState) => void;
}) {
  const { t, state: store } = useApp();
  const hide = (
    <Check
      label={t("aw.visibility_hide_label")}
      hint={t("aw.visibility_hide_hint")}
      checked={state.hidden}
      onChange={(hidden) => set({ hidden })}
    />
  );
  const nameField = (label: string, hint: string, onChange: (name: string) => void) => (
    <FormField labelVariant="small" layout="wide" gap={4} label={t(label)} hint={t(hint)}>
      {(id) => (
        <AppInput
          id={id}
          placeholder={t("aw.ai_name_placeholder")}
          value={state.name}
          onChange={(event) => event.target.value.length <= longestName && onChange(event.target.value)}
        />
      )}
    </FormField>
  );
  if (state.type === "ai_transform") {
    const preview = state.promptText.replace("{selected_text}", t("aw.preview_sample_text"));
    return (
      <Question title={t("aw.ai_prompt_title")} intro={t("aw.ai_prompt_intro")}>
        <div className="aw-templates">
          {aiTemplates.map((key) => (
            <Button
              key={key}
              variant="segment"
              active={state.name === t(`${key}_goal`)}
              onClick={() =>
                set({
                  name: t(`${key}_goal`),
                  description: t(`${key}_desc`),
                  ...(state.promptEdited ? {} : { promptText: t(`${key}_prompt`) }),
                })
              }
            >
              {t(key)}
            </Button>
          ))}
        </div>
        {nameField("aw.ai_name_label", "aw.ai_name_hint", (name) => setState(withAiName(state, name)))}
        <FormField
          labelVariant="small"
          layout="wide"
          gap={4}
          label={t("aw.ai_prompt_label")}
          hint={t("aw.ai_prompt_hint")}
        >
          {(id) => (
            <TextArea
              id={id}
              rows={4}
              value={state.promptText}
              onChange={(event) => set({ promptText: event.target.value, promptEdited: true })}
            />
          )}
        </FormField>
        {state.promptText && (
          <div className="aw-preview">
            <span className="ty-micro">{t("aw.ai_preview_label")}</span>
            <pre className="ty-small">{preview}</pre>
          </div>
        )}
        {hide}
      </Question>
    );
  }
  if (state.type === "static_text_paste")
    return (
      <Question title={t("aw.text_title")} intro={t("aw.text_intro")}>
        <FormField
          labelVariant="small"
          layout="wide"
          gap={4}
          label={t("aw.text_label")}
          hint={t("aw.text_hint")}
        >
          {(id) => (
            <TextArea
              id={id}
              rows={6}
              placeholder={t("aw.text_placeholder")}
              value={state.staticText}
              onChange={(event) =>
                setState(withStaticText(state, event.target.value, t("aw.text_paste_default_desc")))
              }
            />
          )}
        </FormField>
        {nameField("aw.text_name_label", "aw.text_name_hint", (name) => set({ name }))}
        {hide}
      </Question>
    );
  const templateLabels = regexTemplates.map((template) => t(template.label));
  return (
    <Question title={t("aw.regex_title")} intro={t("aw.regex_intro")}>
      <RegexTemplatePicker
        pattern={state.pattern}
        onAssistant={() => {
          claimRegexAssistant(regexOwner);
          openRegexAssistant(t("chat.wizard_greeting"), store.connections).catch((error) =>
            logError("Failed to open AI Helper", error),
          );
        }}
        onChoose={(template) =>
          set({
            pattern: template.pattern,
            replacement: template.replacement,
            description: t(`${template.label}_desc`),
            ...(!state.name || templateLabels.includes(state.name) ? { name: t(template.label) } : {}),
          })
        }
      />
      <p className="ty-micro aw-hint">{t("aw.regex_ai_hint")}</p>
      <FormField labelVariant="small" layout="wide" gap={4} label={t("aw.regex_pattern_label")}>
        {(id) => (
          <AppInput
            id={id}
            monospace
            placeholder={t("placeholder.regex_pattern")}
            value={state.pattern}
            onChange={(event) => set({ pattern: event.target.value })}
          />
        )}
      </FormField>
      <FormField labelVariant="small" layout="wide" gap={4} label={t("aw.regex_replacement_label")}>
        {(id) => (
          <AppInput
            id={id}
            monospace
            placeholder={t("placeholder.regex_replacement")}
            value={state.replacement}
            onChange={(event) => set({ replacement: event.target.value })}
          />
        )}
      </FormField>
      {nameField("aw.regex_name_label", "aw.regex_name_hint", (name) => set({ name }))}
      {hide}
    </Question>
  );
}
