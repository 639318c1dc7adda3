import { ChevronDown, RefreshCw } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { errorText, logError } from "../../runtime/log";
import type { TtsVoice } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { AppInput } from "../../widgets/inputs";
import { Tooltip } from "../../widgets/Tooltip";
import { useOutsideClick } from "../../widgets/useOutsideClick";

/** The voices shown for a typed text: all of them, or those whose name or id holds it. */
function voiceGroups(voices: TtsVoice[], text: string) {
  const listed = voices.some((voice) => voice.voice_id === text);
  const needle = text.toLowerCase();
  const matching =
    text && !listed
      ? voices.filter(
          (voice) =>
            voice.name.toLowerCase().includes(needle) || voice.voice_id.toLowerCase().includes(needle),
        )
      : voices;
  return {
    own: matching.filter((voice) => voice.category !== "premade"),
    premade: matching.filter((voice) => voice.category === "premade"),
  };
}

/** A voice of the text-to-speech connection, picked from its list or typed as an id. */
export function VoiceSelector({
  voiceId,
  onChange,
}: {
  voiceId?: string;
  onChange: (id: string | undefined) => void;
}) {
  const { t, state } = useApp();
  const connectionId = state.activeDefaults.tts;
  const [voices, setVoices] = useState<TtsVoice[] | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [open, setOpen] = useState(false);
  const picked = useRef(false);
  const box = useRef<HTMLDivElement>(null);
  useOutsideClick([box], () => setOpen(false), open);

  const load = useCallback(
    async (first: boolean) => {
      if (!connectionId) return;
      setLoading(true);
      setError(null);
      try {
        const list = await ipc.fetchTtsVoices(connectionId);
        setVoices(list);
        if (first && list.length && !voiceId && !picked.current) {
          picked.current = true;
          const choice = list.find((voice) => voice.category !== "premade") ?? list[0];
          if (choice) onChange(choice.voice_id);
        }
      } catch (failure) {
        logError("VoiceSelector.fetchVoices", failure);
        setError(errorText(failure));
      } finally {
        setLoading(false);
      }
    },
    [connectionId, voiceId, onChange],
  );

  const loaded = voices !== null;
  useEffect(() => {
    if (!loaded && connectionId) void load(true);
  }, [loaded, connectionId, load]);

  if (!connectionId) return <p className="ty-small editor-hint">{t("hint.no_tts_connection")}</p>;
  const chosen = voices?.find((voice) => voice.voice_id === voiceId);
  const text = chosen ? chosen.name : (voiceId ?? "");
  const groups = voiceGroups(voices ?? [], voiceId ?? "");
  const showList = open && (groups.own.length > 0 || groups.premade.length > 0);
  const group = (title: string, entries: TtsVoice[]) =>
    entries.length > 0 && (
      <li>
        <div className="ty-micro voice-list__title">{title}</div>
        <ul>
          {entries.map((voice) => (
            <li key={voice.voice_id}>
              <button
                type="button"
                className={`voice-list__item ty-small${voice.voice_id === voiceId ? " is-selected" : ""}`}
                onClick={() => {
                  onChange(voice.voice_id);
                  setOpen(false);
                }}
              >
                {voice.name}
              </button>
            </li>
          ))}
        </ul>
      </li>
    );
  return (
    <div className="voice-selector" ref={box}>
      <div className="editor-inline">
        <AppInput
          aria-label={t("label.voice_id")}
          placeholder={t("placeholder.voice_id")}
          value={text}
          onFocus={() => loaded && setOpen(true)}
          onChange={(event) => {
            onChange(event.target.value || undefined);
            setOpen(true);
          }}
        />
        <Button variant="icon" aria-label={t("label.voice_id")} onClick={() => loaded && setOpen(!open)}>
          <ChevronDown size={13} aria-hidden="true" />
        </Button>
        <Tooltip content={t("label.refresh_voices")}>
          <Button
            variant="icon"
            aria-label={t("label.refresh_voices")}
            disabled={loading}
            onClick={() => void load(false)}
          >
            <RefreshCw size={13} aria-hidden="true" className={loading ? "is-spinning" : undefined} />
          </Button>
        </Tooltip>
      </div>
      {showList && (
        <ul className="voice-list glass-pane floating-list">
          {group(t("label.my_voices"), groups.own)}
          {group(t("label.default_voices"), groups.premade)}
        </ul>
      )}
      {error && <p className="ty-micro editor-error">{error}</p>}
    </div>
  );
}
