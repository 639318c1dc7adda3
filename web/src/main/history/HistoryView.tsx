import { useId, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { windowEvents } from "../../runtime/bridge";
import { ipc } from "../../runtime/ipc";
import type { AudioMode, HistoryEntry } from "../../runtime/records";
import { currentWindow } from "../../runtime/shell";
import { Button, FormField } from "../../widgets";
import { NumberInput } from "../../widgets/NumberInput";
import { ToggleSwitch } from "../../widgets/ToggleSwitch";
import type { DialogServices } from "../shared/MainTriggerControl";
import { RootTriggerControl } from "../shared/RootTriggerControl";
import { canInstruct, chainLinks, metaLine } from "./historyFormat";
import "./history.css";

const badgeFor = 1500;
const ignore = () => {};

/** Every run, chain step, dictation and clipboard capture of this session, to copy, save and run again. */
export function HistoryView({ dialogs }: { dialogs: DialogServices }) {
  const { t, state, updateSetting, refreshData, refreshHistory } = useApp();
  const settings = state.settings;
  const history = settings?.history ?? {
    enabled: true,
    max_entries: 25,
    clipboard_history_enabled: true,
    full_text_max_chars: 0,
  };
  const entries = state.history;
  const [badge, setBadge] = useState<string | null>(null);
  const badgeTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const [rerunning, setRerunning] = useState<string | null>(null);
  const [saving, setSaving] = useState<string | null>(null);
  const [repasting, setRepasting] = useState(false);
  const [highlight, setHighlight] = useState(false);
  const [flag, setFlag] = useState<{ id: string; text: string; error: string } | null>(null);
  const view = useRef<HTMLDivElement>(null);
  const ids = useId();
  const [modes, setModes] = useState<Record<string, AudioMode>>({});
  const instructs = (entry: HistoryEntry) =>
    canInstruct(
      entry,
      settings?.routing_defaults.default_stt_connection_id,
      state.connections,
      state.providers,
    );

  const show = (key: string) => {
    setBadge(key);
    clearTimeout(badgeTimer.current);
    badgeTimer.current = setTimeout(() => setBadge(null), badgeFor);
  };
  const patchHistory = async (change: Partial<typeof history>) => {
    await updateSetting({ history: { ...history, ...change } } as never);
    refreshData();
    refreshHistory();
  };
  const copyText = async (key: string, full: string, preview: string) => {
    await ipc.writeClipboard(full || preview);
    show(key);
  };
  const copyImage = async (key: string, image: string) => {
    await ipc.writeClipboardImage(image);
    show(key);
  };

  const canRepaste = entries.some((entry) => entry.entry_type !== "clipboard" && entry.output_preview);
  const repaste = async () => {
    setRepasting(true);
    try {
      const mode = settings?.app.window_mode ?? "always_tray";
      if (mode === "always_tray" || mode === "usually_tray") await currentWindow().hide();
      else await currentWindow().minimize();
      await new Promise((resolve) => setTimeout(resolve, 200));
      if (!(await ipc.repasteLastResult()))
        windowEvents.raise("action-error", { message: t("label.repaste_no_result"), level: "warning" });
    } catch (error) {
      console.error("repaste_last_result failed", error);
    } finally {
      setRepasting(false);
    }
  };
  const rerun = async (entry: HistoryEntry) => {
    setRerunning(entry.id);
    const mode = instructs(entry) ? (modes[entry.id] ?? "transcribe") : "transcribe";
    console.log("[Rerun] calling rerunAudioFromHistory — id=%s, mode=%s", entry.id, mode);
    try {
      await ipc.rerunAudioFromHistory(entry.id, mode);
      await refreshHistory();
      setHighlight(true);
      setTimeout(() => setHighlight(false), badgeFor);
      // The new run is the first card.
      view.current?.closest(".settings-content")?.scrollTo({ top: 0, behavior: "smooth" });
    } catch {
      windowEvents.raise("action-error", { message: t("error.rerun_failed") });
    } finally {
      setRerunning(null);
    }
  };
  const save = async (entry: HistoryEntry, key: string, useDialog: boolean) => {
    setSaving(key);
    try {
      if (await ipc.saveHistoryEntryToFile(entry.id, useDialog)) show(key);
    } catch {
      // A cancelled or failed save shows nothing.
    } finally {
      setSaving(null);
    }
  };
  const saveFlag = async () => {
    if (!flag) return;
    try {
      await ipc.addUserRetryPhrase(flag.text);
      refreshData();
      show(`${flag.id}:flag`);
      setFlag(null);
    } catch (error) {
      setFlag({ ...flag, error: String(error || t("error.stt_retry_phrase_empty")) });
    }
  };

  const copied = (key: string) => badge === key;
  return (
    <div className="history-view" ref={view}>
      <header className="history-header" data-tour-id="settings-history-controls">
        <h2 className="ty-heading">{t("label.session_history")}</h2>
        <FormField label={t("label.history_max_entries")} htmlFor={`${ids}-max`} labelVariant="body-sm">
          <NumberInput
            id={`${ids}-max`}
            width="xs"
            min={1}
            max={999}
            empty={25}
            value={history.max_entries ?? 25}
            onValue={(entries) => patchHistory({ max_entries: entries ?? 25 }).catch(ignore)}
          />
        </FormField>
        <FormField label={t("label.clipboard_history_enabled")} labelVariant="body-sm">
          <ToggleSwitch
            label={t("label.clipboard_history_enabled")}
            checked={history.clipboard_history_enabled ?? true}
            onChange={(on) => patchHistory({ clipboard_history_enabled: on }).catch(ignore)}
          />
        </FormField>
        <FormField label={t("label.enable_history")} labelVariant="body-sm">
          <ToggleSwitch
            label={t("label.enable_history")}
            checked={history.enabled ?? true}
            onChange={(on) => patchHistory({ enabled: on }).catch(ignore)}
          />
        </FormField>
      </header>
      <div className="history-repaste">
        <Button
          variant="secondary"
          title={t("label.repaste_last_result")}
          disabled={repasting || !canRepaste}
          onClick={repaste}
        >
          {t("label.repaste_last_result")}
        </Button>
        {settings && <RootTriggerControl owner="repaste" settings={settings} dialogs={dialogs} />}
      </div>
      <div className="history-list" data-tour-id="settings-history-entries">
        {entries.length === 0 && <p className="history-empty">{t("label.no_history")}</p>}
        {entries.map((entry, index) => {
          const key = `${index}`;
          const clipboard = entry.entry_type === "clipboard";
          const links = chainLinks(entries, index);
          const classes = [
            "history-card",
            clipboard && "clipboard",
            clipboard && entry.image_base64 && "clipboard-image",
            entry.chain_id && "chain",
            links.fromAbove && "chain-from-above",
            links.toBelow && "chain-to-below",
            highlight && index === 0 && "highlight",
          ].filter(Boolean);
          const name = clipboard
            ? t("label.clipboard_entry")
            : entry.action_name
              ? t(entry.action_name)
              : entry.action_id;
          const image = entry.image_base64 && (
            <button
              type="button"
              className="history-image"
              title={t("label.click_to_copy")}
              onClick={() => copyImage(`${key}:image`, entry.image_base64 ?? "")}
            >
              <img src={`data:image/png;base64,${entry.image_base64}`} alt="" />
              {copied(`${key}:image`) && <span className="history-badge">{t("label.clipboard_copied")}</span>}
            </button>
          );
          const textPart = (part: "input" | "output", full: string, preview: string, label?: string) => (
            <button
              type="button"
              className={`history-text history-${part} ty-body-sm`}
              title={t("label.click_to_copy")}
              onClick={() => copyText(`${key}:${part}`, full, preview)}
            >
              {label && <strong>{label}: </strong>}
              {preview}
              {copied(`${key}:${part}`) && (
                <span className="history-badge">{t("label.clipboard_copied")}</span>
              )}
            </button>
          );
          return (
            <article key={entry.id} className={classes.join(" ")}>
              <div className="history-card-head">
                <span className="history-name">{name}</span>
                {entry.chain_id && (
                  <span className="history-chain-badge">
                    {entry.status === "success (chain step)"
                      ? `${t("label.chain_step")} ${(entry.chain_step_index ?? 0) + 1}`
                      : t("label.chain_final")}
                  </span>
                )}
                <span className="history-meta">{metaLine(entry, t)}</span>
              </div>
              {clipboard ? (
                (image ?? textPart("output", entry.output_full, entry.output_preview))
              ) : (
                <>
                  {image}
                  {entry.audio_base64 && (
                    <div className="history-audio">
                      {/* biome-ignore lint/a11y/useMediaCaption: a recording of the user's own voice */}
                      <audio controls src={`data:audio/wav;base64,${entry.audio_base64}`} />
                      {instructs(entry) && (
                        <div className="mode-toggle">
                          {(["transcribe", "instruct"] as const).map((mode) => (
                            <Button
                              key={mode}
                              variant="segment"
                              active={(modes[entry.id] ?? "transcribe") === mode}
                              disabled={rerunning === entry.id}
                              onClick={() => setModes((current) => ({ ...current, [entry.id]: mode }))}
                            >
                              {t(`label.audio_mode_${mode}`)}
                            </Button>
                          ))}
                        </div>
                      )}
                      <Button
                        variant="secondary"
                        title={t("label.rerun")}
                        disabled={rerunning === entry.id}
                        onClick={() => rerun(entry)}
                      >
                        {t(rerunning === entry.id ? "label.rerunning" : "label.rerun")}
                      </Button>
                      <Button
                        variant="secondary"
                        title={t("label.flag_stt_title")}
                        disabled={flag !== null}
                        onClick={() =>
                          setFlag({ id: key, text: entry.output_preview.toLowerCase().trim(), error: "" })
                        }
                      >
                        {t("label.flag_stt")}
                      </Button>
                      {copied(`${key}:flag`) && (
                        <span className="history-badge">{t("label.stt_retry_phrases_added")}</span>
                      )}
                    </div>
                  )}
                  {flag?.id === key && (
                    <div className="history-flag">
                      <p>{t("label.stt_retry_phrases_description")}</p>
                      <input
                        value={flag.text}
                        onChange={(event) => setFlag({ ...flag, text: event.target.value, error: "" })}
                      />
                      {flag.error && <p className="history-error">{flag.error}</p>}
                      <Button variant="primary" onClick={saveFlag}>
                        {t("label.stt_retry_phrases_save")}
                      </Button>
                      <Button variant="secondary" onClick={() => setFlag(null)}>
                        {t("label.cancel")}
                      </Button>
                    </div>
                  )}
                  {!entry.audio_base64 && entry.media_skipped_reason && (
                    <p className="history-muted">{entry.media_skipped_reason}</p>
                  )}
                  {entry.stt_note && (
                    <p className={entry.output_full ? "history-note-ok" : "history-note-bad"}>
                      {entry.stt_note}
                    </p>
                  )}
                  {textPart("input", entry.input_full, entry.input_preview, t("label.history_input"))}
                  {textPart("output", entry.output_full, entry.output_preview, t("label.history_output"))}
                </>
              )}
              {(entry.image_base64 || entry.audio_base64 || entry.output_preview || entry.input_preview) && (
                <div className="history-save">
                  <Button variant="secondary" onClick={() => save(entry, `${key}:save-as`, true)}>
                    {t(saving === `${key}:save-as` ? "label.saving" : "label.save_as")}
                  </Button>
                  {settings?.app.default_save_folder && (
                    <Button variant="secondary" onClick={() => save(entry, `${key}:quick-save`, false)}>
                      {t(saving === `${key}:quick-save` ? "label.saving" : "label.quick_save")}
                    </Button>
                  )}
                  {(copied(`${key}:save-as`) || copied(`${key}:quick-save`)) && (
                    <span className="history-badge">{t("label.file_saved")}</span>
                  )}
                </div>
              )}
            </article>
          );
        })}
      </div>
    </div>
  );
}
