import { useApp } from "../../runtime/AppProvider";
import type { ActionDefinition, LocalTransformConfig } from "../../runtime/records";
import { AudioGenSettings } from "./AudioGenSettings";
import {
  type ContentType,
  isSpeechAction,
  offeredCapabilities,
  type SpeechKind,
  speechKindOf,
  speechKindPatch,
  speechKinds,
  typeSwitchPatch,
} from "./actionRules";
import { PromptBlock } from "./PromptBlock";
import { RegexEditor } from "./RegexEditor";
import { Segments } from "./Segments";
import { SpeechOptions } from "./SpeechOptions";
import type { ActionEdit } from "./useActionRecord";

const contentTypes: { type: ContentType; label: string }[] = [
  { type: "ai", label: "label.mode_ai_command" },
  { type: "text", label: "label.mode_text_paste" },
  { type: "transform", label: "label.mode_transform" },
  { type: "speech", label: "mode.speech" },
  { type: "save", label: "label.mode_save_to_file" },
];

function contentTypeOf(action: ActionDefinition): ContentType | null {
  if (isSpeechAction(action) || action.mode === "audio_generation") return "speech";
  if (action.mode === "ai_transform") return "ai";
  if (action.mode === "static_text_paste") return "text";
  if (action.mode === "local_transform") return "transform";
  if (action.mode === "save_to_file") return "save";
  return null;
}

const transformTypes: LocalTransformConfig["type"][] = ["regex", "markdown", "json"];

/** What the action does: its type, and the prompt, text, transform or speech settings of that type. */
export function ContentSection({
  action,
  edit,
  tour,
}: {
  action: ActionDefinition;
  edit: ActionEdit;
  tour: boolean;
}) {
  const { t, state } = useApp();
  const offered = offeredCapabilities(state.connections);
  const current = contentTypeOf(action);
  const disabledType = (type: ContentType) =>
    (type === "ai" && !offered.has("llm")) || (type === "speech" && !offered.has("stt"));
  const speechKind = speechKindOf(action);
  const transform = action.local_transform_config;
  return (
    <div className="editor-section">
      <Segments
        label={t("label.action_type")}
        value={current}
        tourId={tour ? "settings-action-mode" : undefined}
        segments={contentTypes.map(({ type, label }) => ({
          value: type,
          label: t(label),
          disabled: disabledType(type),
        }))}
        onChange={(type) => void edit(typeSwitchPatch(type, action, state.settings, t))}
      />
      {speechKind && (
        <Segments<SpeechKind>
          label={t("mode.speech")}
          value={speechKind}
          segments={speechKinds.map((entry) => {
            const available = entry.capability === "stt" || offered.has(entry.capability);
            return {
              value: entry.kind,
              label: t(entry.label),
              disabled: !available,
              tooltip: t(available ? entry.tooltip : `tooltip.mode_requires_${entry.capability}`),
            };
          })}
          onChange={(kind) => void edit(speechKindPatch(kind, action, state.settings, t))}
        />
      )}
      {current === "ai" && (
        <PromptBlock
          label={t("label.prompt")}
          value={action.prompt_text ?? ""}
          onSave={(text) => void edit({ prompt_text: text })}
          tourId={tour ? "settings-action-prompt" : undefined}
        />
      )}
      {current === "text" && (
        <PromptBlock
          label={t("label.static_text")}
          placeholder={t("placeholder.static_text")}
          value={action.prompt_text ?? ""}
          onSave={(text) => void edit({ prompt_text: text })}
          tourId={tour ? "settings-action-prompt" : undefined}
        />
      )}
      {current === "transform" && (
        <>
          <Segments
            label={t("label.transform_type")}
            value={transform?.type ?? "regex"}
            segments={transformTypes.map((type) => ({ value: type, label: t(`label.mode_${type}`) }))}
            onChange={(type) =>
              void edit({
                local_transform_config: {
                  type,
                  pattern: transform?.pattern ?? "",
                  replacement: transform?.replacement ?? "",
                },
              })
            }
          />
          {transform?.type === "markdown" && (
            <p className="ty-small editor-hint">{t("hint.markdown_transform")}</p>
          )}
          {transform?.type === "json" && <p className="ty-small editor-hint">{t("hint.json_transform")}</p>}
          {(transform?.type ?? "regex") === "regex" && <RegexEditor action={action} edit={edit} />}
        </>
      )}
      {isSpeechAction(action) && action.stt_config && <SpeechOptions action={action} edit={edit} />}
      {action.mode === "audio_generation" && action.audio_gen_config && (
        <AudioGenSettings action={action} edit={edit} />
      )}
    </div>
  );
}
