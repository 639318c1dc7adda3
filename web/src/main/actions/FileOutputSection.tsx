import { X } from "lucide-react";
import { useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import type { ActionDefinition, AudioGenConfig, SaveFileConfig } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { FormField } from "../../widgets/FormField";
import { AppInput } from "../../widgets/inputs";
import { NumberInput } from "../../widgets/NumberInput";
import { Tooltip } from "../../widgets/Tooltip";
import { defaultFilenameTemplate, defaultSaveFileConfig } from "./actionRules";
import { dateStamp, previewFileName, timeStamp } from "./fileName";
import { Segments } from "./Segments";
import { Toggle } from "./TriggerSection";
import type { ActionEdit } from "./useActionRecord";

interface FileFields {
  save_mode: "dialog" | "auto_folder";
  folder_path: string | null;
  filename_template: string;
  filename_text_max_chars: number;
  filename_custom_text: string | null;
}

/** The file fields of either kind of action, read the same way and written back where each keeps them. */
function fileFieldsOf(action: ActionDefinition): {
  fields: FileFields;
  write: (change: Partial<FileFields>) => Partial<ActionDefinition>;
} {
  if (action.mode === "audio_generation") {
    const audio = action.audio_gen_config as AudioGenConfig;
    const fields: FileFields = {
      save_mode: audio.save_config?.save_mode ?? "auto_folder",
      folder_path: audio.save_config?.folder_path ?? null,
      filename_template: audio.filename_template || defaultFilenameTemplate,
      filename_text_max_chars: audio.filename_text_max_chars ?? 20,
      filename_custom_text: audio.filename_custom_text ?? null,
    };
    return {
      fields,
      write: ({ save_mode, folder_path, ...rest }) => {
        const next: AudioGenConfig = { ...audio };
        if (save_mode !== undefined || folder_path !== undefined)
          next.save_config = {
            ...defaultSaveFileConfig,
            ...audio.save_config,
            save_mode: save_mode ?? fields.save_mode,
            folder_path: folder_path === undefined ? fields.folder_path : folder_path,
          };
        if (rest.filename_template !== undefined) next.filename_template = rest.filename_template;
        if (rest.filename_text_max_chars !== undefined)
          next.filename_text_max_chars = rest.filename_text_max_chars;
        if (rest.filename_custom_text !== undefined) {
          if (rest.filename_custom_text === null) delete next.filename_custom_text;
          else next.filename_custom_text = rest.filename_custom_text;
        }
        return { audio_gen_config: next };
      },
    };
  }
  const stored = action.save_file_config;
  const fields: SaveFileConfig = {
    save_mode: stored?.save_mode ?? "dialog",
    folder_path: stored?.folder_path ?? null,
    filename_template: stored?.filename_template || defaultFilenameTemplate,
    filename_text_max_chars: stored?.filename_text_max_chars ?? 20,
    filename_custom_text: stored?.filename_custom_text ?? null,
  };
  return { fields, write: (change) => ({ save_file_config: { ...fields, ...change } }) };
}

/** Where saved content or generated audio goes, and how its files are named. */
export function FileOutputSection({ action, edit }: { action: ActionDefinition; edit: ActionEdit }) {
  const { t, state } = useApp();
  const { fields, write } = fileFieldsOf(action);
  const audio = action.mode === "audio_generation" ? action.audio_gen_config : undefined;
  const save = (change: Partial<FileFields>) => void edit(write(change));
  const [template, setTemplate] = useState(fields.filename_template);
  const [custom, setCustom] = useState(fields.filename_custom_text ?? "");
  const [tag, setTag] = useState(audio?.unused_tag ?? "unused");
  useEffect(() => setTemplate(fields.filename_template), [fields.filename_template]);
  useEffect(() => setCustom(fields.filename_custom_text ?? ""), [fields.filename_custom_text]);
  useEffect(() => setTag(audio?.unused_tag ?? "unused"), [audio?.unused_tag]);

  const pickFolder = async () => {
    try {
      const folder = await ipc.pickFolder();
      if (folder) save({ save_mode: "auto_folder", folder_path: folder });
    } catch (error) {
      logError("pick_folder", error);
    }
  };
  const extension = audio ? "mp3" : "txt";
  const preview = previewFileName(template, {
    name: action.name,
    sample: t("label.filename_template"),
    maxChars: fields.filename_text_max_chars,
    custom,
  });
  const now = new Date();
  const variables: [string, string][] = [
    ["{name}", t("hint.tpl_var_name")],
    ["{text}", t("hint.tpl_var_text")],
    ["{date}", dateStamp(now)],
    ["{time}", timeStamp(now)],
    ...(audio ? [["{take}", "1, 2, 3 ..."] as [string, string]] : []),
    ["{seq}", "00001, 00002 ..."],
    ["{custom}", t("hint.tpl_var_custom")],
  ];
  const globalFolder = state.settings?.app.default_save_folder;
  const showKeep = audio && audio.generation_type !== "audio_isolation" && audio.num_takes > 1;
  const saveAudio = (change: Partial<AudioGenConfig>) =>
    audio && void edit({ audio_gen_config: { ...audio, ...change } });

  return (
    <div className="editor-section file-output">
      <div className="editor-row editor-row--wide">
        <FormField label={t("label.filename_template")} labelVariant="small" layout="vertical" gap={4}>
          <div className="file-template">
            <AppInput
              monospace
              aria-label={t("label.filename_template")}
              placeholder={defaultFilenameTemplate}
              value={template}
              onChange={(event) => setTemplate(event.target.value)}
              onKeyDown={(event) => event.key === "Enter" && event.currentTarget.blur()}
              onBlur={() => template !== fields.filename_template && save({ filename_template: template })}
            />
            <Tooltip
              content={
                <table className="ty-micro file-template__vars">
                  <tbody>
                    {variables.map(([name, meaning]) => (
                      <tr key={name}>
                        <td>
                          <code>{name}</code>
                        </td>
                        <td>{meaning}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              }
            >
              <span className="ty-micro file-template__preview">
                {preview}.{extension}
              </span>
            </Tooltip>
          </div>
        </FormField>
      </div>
      {template.includes("{text}") && (
        <div className="editor-row">
          <FormField label={t("label.filename_text_max_chars")} labelVariant="small">
            <NumberInput
              min={1}
              max={100}
              width="xs"
              aria-label={t("label.filename_text_max_chars")}
              value={fields.filename_text_max_chars}
              onValue={(chars) => save({ filename_text_max_chars: chars ?? 20 })}
            />
          </FormField>
        </div>
      )}
      {template.includes("{custom}") && (
        <div className="editor-row editor-row--wide">
          <FormField label={t("label.filename_custom_text")} labelVariant="small" layout="vertical" gap={4}>
            <AppInput
              maxLength={60}
              aria-label={t("label.filename_custom_text")}
              value={custom}
              onChange={(event) => setCustom(event.target.value)}
              onBlur={() =>
                custom !== (fields.filename_custom_text ?? "") &&
                save({ filename_custom_text: custom || null })
              }
            />
          </FormField>
        </div>
      )}
      {showKeep && audio && (
        <>
          <Toggle
            label={t("label.keep_unused")}
            hint={t("label.keep_unused_hint")}
            checked={audio.keep_unused}
            onChange={(keep_unused) => saveAudio({ keep_unused })}
          />
          {audio.keep_unused && (
            <>
              <div className="editor-row">
                <FormField label={t("label.unused_tag")} labelVariant="small">
                  <AppInput
                    width="sm"
                    aria-label={t("label.unused_tag")}
                    value={tag}
                    onChange={(event) => setTag(event.target.value)}
                    onBlur={() => saveAudio({ unused_tag: tag || "unused" })}
                  />
                </FormField>
              </div>
              <Segments
                label={t("label.unused_tag_position")}
                value={audio.unused_tag_position ?? "suffix"}
                segments={[
                  { value: "prefix", label: t("label.tag_prefix") },
                  { value: "suffix", label: t("label.tag_suffix") },
                ]}
                onChange={(unused_tag_position) => saveAudio({ unused_tag_position })}
              />
            </>
          )}
        </>
      )}
      <Segments
        label={t("label.save_mode")}
        value={fields.save_mode}
        segments={[
          { value: "auto_folder", label: t("label.auto_folder") },
          { value: "dialog", label: t("label.save_dialog") },
        ]}
        onChange={(mode) => {
          if (mode === "dialog" || fields.folder_path) save({ save_mode: mode });
          else void pickFolder();
        }}
      />
      {fields.save_mode === "auto_folder" && (
        <div className="editor-row editor-row--wide">
          <FormField label={t("label.folder_path")} labelVariant="small" layout="vertical" gap={4}>
            <span className="editor-inline">
              <Tooltip
                className="tooltip-anchor--grow"
                content={fields.folder_path ?? globalFolder ?? t("placeholder.global_default_folder")}
              >
                <AppInput
                  readOnly
                  aria-label={t("label.folder_path")}
                  value={fields.folder_path ?? ""}
                  placeholder={
                    globalFolder
                      ? `${t("placeholder.global_default_folder")} (${globalFolder})`
                      : t("placeholder.global_default_folder")
                  }
                  onClick={() => void pickFolder()}
                />
              </Tooltip>
              {fields.folder_path && (
                <Button
                  variant="icon"
                  aria-label={t("label.delete")}
                  onClick={() => save({ folder_path: null })}
                >
                  <X size={12} aria-hidden="true" />
                </Button>
              )}
            </span>
          </FormField>
        </div>
      )}
    </div>
  );
}
