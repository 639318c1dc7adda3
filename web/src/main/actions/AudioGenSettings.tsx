import { useApp } from "../../runtime/AppProvider";
import type { ActionDefinition, AudioGenConfig } from "../../runtime/records";
import { FormField } from "../../widgets/FormField";
import { CompactSelect } from "../../widgets/inputs";
import { NumberInput } from "../../widgets/NumberInput";
import { outputFormats, permissionHints } from "./audioFormats";
import { Segments } from "./Segments";
import { Toggle } from "./TriggerSection";
import type { ActionEdit } from "./useActionRecord";
import { VoiceSelector } from "./VoiceSelector";

/** The settings of a sound action: voice, input, effect options, format, takes, preview and playback. */
export function AudioGenSettings({ action, edit }: { action: ActionDefinition; edit: ActionEdit }) {
  const { t } = useApp();
  const config = action.audio_gen_config as AudioGenConfig;
  const type = config.generation_type;
  const save = (change: Partial<AudioGenConfig>) => void edit({ audio_gen_config: { ...config, ...change } });
  const isolation = type === "audio_isolation";
  return (
    <section className="editor-subsection">
      {(type === "text_to_speech" || type === "voice_changer") && (
        <div className="editor-row editor-row--wide">
          <FormField label={t("label.voice_id")} labelVariant="small" layout="vertical" gap={4}>
            <VoiceSelector voiceId={config.voice_id} onChange={(voice_id) => save({ voice_id })} />
          </FormField>
        </div>
      )}
      {(type === "voice_changer" || isolation) && (
        <Segments
          label={t("label.audio_input_mode")}
          value={config.audio_input_mode ?? "record"}
          segments={[
            { value: "record", label: t("label.audio_input_record") },
            { value: "file_picker", label: t("label.audio_input_file") },
          ]}
          onChange={(audio_input_mode) => save({ audio_input_mode })}
        />
      )}
      {type === "sound_effects" && (
        <>
          <div className="editor-row">
            <FormField label={t("label.sfx_prompt_influence")} labelVariant="small">
              <NumberInput
                min={0}
                max={1}
                decimal
                step={0.1}
                width="xs"
                aria-label={t("label.sfx_prompt_influence")}
                value={config.sfx_prompt_influence ?? 0.3}
                onValue={(value) => save({ sfx_prompt_influence: value || undefined })}
              />
            </FormField>
          </div>
          <Toggle
            label={t("label.sfx_loop")}
            checked={config.sfx_loop}
            onChange={(sfx_loop) => save({ sfx_loop })}
          />
        </>
      )}
      {type === "voice_changer" && (
        <Toggle
          label={t("label.vc_remove_noise")}
          checked={config.vc_remove_background_noise}
          onChange={(vc_remove_background_noise) => save({ vc_remove_background_noise })}
        />
      )}
      {!isolation && (
        <>
          <div className="editor-row">
            <FormField label={t("label.output_format")} labelVariant="small">
              <CompactSelect
                aria-label={t("label.output_format")}
                value={config.output_format}
                onChange={(event) => save({ output_format: event.target.value })}
              >
                {outputFormats.map((format) => (
                  <option key={format.value} value={format.value}>
                    {format.label}
                  </option>
                ))}
              </CompactSelect>
            </FormField>
          </div>
          <div className="editor-row">
            <FormField label={t("label.num_takes")} labelVariant="small">
              <NumberInput
                min={1}
                max={10}
                width="xs"
                aria-label={t("label.num_takes")}
                value={config.num_takes}
                onValue={(value) => save({ num_takes: value ?? 1 })}
              />
            </FormField>
          </div>
          <Toggle
            label={t("label.show_preview")}
            checked={config.show_preview}
            onChange={(show_preview) => save({ show_preview })}
          />
        </>
      )}
      <Toggle
        label={t("label.auto_play")}
        checked={config.auto_play}
        onChange={(auto_play) => save({ auto_play })}
      />
      <p className="ty-micro editor-hint">{t(permissionHints[type])}</p>
    </section>
  );
}
