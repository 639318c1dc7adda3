import { usePromptLibraryPicker } from "../../overlays/prompt_library/usePromptLibraryPicker";
import { useApp } from "../../runtime/AppProvider";
import type { AudioMode, ProviderPreset } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { FormField } from "../../widgets/FormField";
import { TextArea } from "../../widgets/inputs";
import type { ConnectionForm } from "./connectionRules";
import type { ConnectionEditor } from "./useConnectionEditor";

/** Which prompt fields a connection shows, from what it can do. */
export function promptVisibility(form: ConnectionForm, preset: ProviderPreset | undefined) {
  const caps = form.capabilities;
  const audioModel = Boolean(form.model_id && preset?.model_caps?.[form.model_id]?.includes("audio"));
  const hasText = caps.includes("llm") || caps.includes("vision");
  const hasSpeech = caps.includes("stt");
  const speechPrompts = hasSpeech && (preset?.stt_supports_prompts ?? true);
  const speechOnly = hasSpeech && !hasText && !audioModel;
  const switchShown = audioModel || speechPrompts;
  const effectiveMode: AudioMode | null | undefined = switchShown
    ? speechOnly
      ? "transcribe"
      : form.audio_mode
    : "instruct";
  return {
    audioModel,
    speechOnly,
    switchShown,
    systemPrompt: ((hasText || speechPrompts || audioModel) && !speechOnly) || speechPrompts || audioModel,
    textPrompts: hasText && !audioModel,
    transcriptionHint: speechPrompts || audioModel,
    transcribe: switchShown && effectiveMode === "transcribe",
  };
}

type PromptField =
  | "system_prompt"
  | "system_prompt_transcribe"
  | "system_prompt_promptbar"
  | "system_prompt_chat"
  | "transcription_hint";

export function Prompts({
  editor,
  show,
}: {
  editor: ConnectionEditor;
  show: ReturnType<typeof promptVisibility>;
}) {
  const { t } = useApp();
  const { form } = editor;
  const mainField: PromptField = show.transcribe ? "system_prompt_transcribe" : "system_prompt";
  const mainDefault = show.transcribe
    ? t("prompt.audio_transcription")
    : show.audioModel
      ? t("prompt.audio_instruct")
      : t("default.system_prompt");

  /** Writes one prompt when its text changed; an empty text removes it. */
  const savePrompt = (field: PromptField, text: string) => {
    const current = editor.latest();
    if (!current.connection_id || (current[field] ?? "") === text) return;
    const next = { ...current };
    if (text) next[field] = text;
    else delete next[field];
    editor.setForm(next);
    void editor.saveForm(next);
  };
  const area = (field: PromptField, placeholderKey: string, rows: number) => (
    <TextArea
      // Drawn afresh with the stored text after every saved change and mode switch.
      key={`${field}:${form[field] ?? ""}`}
      rows={rows}
      aria-label={t(placeholderKey)}
      placeholder={t(placeholderKey)}
      defaultValue={form[field] ?? ""}
      onBlur={(event) => savePrompt(field, event.target.value)}
    />
  );
  const reset = (field: PromptField, text: string) => (
    <button type="button" className="link-btn ty-small" onClick={() => savePrompt(field, text)}>
      {t("label.reset_prompt")}
    </button>
  );
  const { link: libraryLink, library } = usePromptLibraryPicker((chosen) => savePrompt(mainField, chosen));
  const chooseMode = (mode: AudioMode) => {
    if ((mode === "instruct" && show.speechOnly) || (show.transcribe ? "transcribe" : "instruct") === mode)
      return;
    const next = { ...editor.latest(), audio_mode: mode };
    editor.setForm(next);
    void editor.saveForm(next);
  };

  return (
    <>
      {show.systemPrompt && (
        <FormField label={t("label.system_prompt")} labelVariant="small" layout="wide" gap={4}>
          <div className="prompt-block">
            <div className="prompt-block__tools">
              {show.switchShown && (
                <div className="mode-toggle">
                  <Button
                    variant="segment"
                    active={!show.transcribe}
                    disabled={show.speechOnly}
                    onClick={() => chooseMode("instruct")}
                  >
                    {t("label.audio_mode_instruct")}
                  </Button>
                  <Button variant="segment" active={show.transcribe} onClick={() => chooseMode("transcribe")}>
                    {t("label.audio_mode_transcribe")}
                  </Button>
                </div>
              )}
              {reset(mainField, mainDefault)}
            </div>
            {area(mainField, "placeholder.system_prompt", 4)}
            <div className="prompt-block__under">{libraryLink}</div>
            {library}
          </div>
        </FormField>
      )}
      {show.textPrompts && (
        <>
          <FormField label={t("label.system_prompt_promptbar")} labelVariant="small" layout="wide" gap={4}>
            <div className="prompt-block">
              <div className="prompt-block__tools">
                {reset("system_prompt_promptbar", t("default.system_prompt_promptbar"))}
              </div>
              {area("system_prompt_promptbar", "placeholder.system_prompt_promptbar", 4)}
            </div>
          </FormField>
          <FormField label={t("label.system_prompt_chat")} labelVariant="small" layout="wide" gap={4}>
            <div className="prompt-block">
              <div className="prompt-block__tools">
                {reset("system_prompt_chat", t("default.system_prompt_chat"))}
              </div>
              {area("system_prompt_chat", "placeholder.system_prompt_chat", 4)}
            </div>
          </FormField>
        </>
      )}
      {show.transcriptionHint && (
        <FormField label={t("label.transcription_hint")} labelVariant="small" layout="wide" gap={4}>
          {area("transcription_hint", "placeholder.transcription_hint", 2)}
        </FormField>
      )}
    </>
  );
}
