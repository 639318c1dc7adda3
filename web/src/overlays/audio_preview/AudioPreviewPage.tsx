import { useCallback, useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { events } from "../../runtime/bridge";
import type { AudioTake } from "../../runtime/events";
import { decodeBytes, ipc } from "../../runtime/ipc";
import { Button } from "../../widgets/Button";
import { applyOverlayAppearance } from "../shared/appearance";
import { useOverlayPageSetup } from "../shared/pageSetup";
import { discardedIndices, type ShownTake, takeAudioType } from "./previewRules";
import "../overlays.css";
import "./audioPreview.css";

const ignore = () => {};

/** The generated takes of an audio action: each can be heard and kept or skipped, and more can be made. */
export function AudioPreviewPage() {
  const { t } = useApp();
  useOverlayPageSetup();
  const pane = useRef<HTMLDivElement>(null);
  const [takes, setTakes] = useState<ShownTake[]>([]);
  const [title, setTitle] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [regenerating, setRegenerating] = useState(false);
  const outputFormat = useRef("");
  const urls = useRef<string[]>([]);

  const release = useCallback(() => {
    for (const url of urls.current.splice(0)) URL.revokeObjectURL(url);
  }, []);

  const load = useCallback(async (take: AudioTake) => {
    try {
      const bytes = decodeBytes(await ipc.readAudioPreviewFile(take.index));
      const url = URL.createObjectURL(
        new Blob([bytes as Uint8Array<ArrayBuffer>], {
          type: takeAudioType(outputFormat.current, take.file_name),
        }),
      );
      urls.current.push(url);
      setTakes((shown) => shown.map((entry) => (entry.index === take.index ? { ...entry, url } : entry)));
    } catch (failure) {
      console.warn("[AudioPreview] take unreadable:", failure);
    }
  }, []);

  useEffect(() => {
    const stops = [
      events.listen("audio-preview-show", async (show) => {
        outputFormat.current = show?.output_format ?? "";
        release();
        const arrived = show?.takes ?? [];
        setTakes(arrived.map((take) => ({ index: take.index, file_name: take.file_name, kept: true })));
        setTitle(show?.action_name ?? "");
        setError(null);
        void applyOverlayAppearance(show ?? {}, { opacityTarget: pane.current });
        for (const take of arrived) await load(take);
        events.emit("overlay-ready", { label: "audio-preview" }).catch(ignore);
      }),
      events.listen("audio-preview-take-ready", (payload) => {
        const take = payload?.take;
        setRegenerating(false);
        if (!take) return;
        setTakes((shown) => [...shown, { index: take.index, file_name: take.file_name, kept: true }]);
        void load(take);
      }),
      events.listen("audio-preview-error", (payload) => {
        setError(payload?.message ?? "");
        setRegenerating(false);
      }),
    ];
    return () => {
      for (const stop of stops) stop.then((unlisten) => unlisten(), ignore);
      release();
    };
  }, [load, release]);

  const close = () => {
    release();
    setTakes([]);
    ipc.dismissAudioPreview().catch(ignore);
  };
  const done = () => {
    const discard = discardedIndices(takes);
    release();
    setTakes([]);
    ipc.audioPreviewApplySelection(discard).catch(ignore);
  };
  const regenerate = () => {
    setRegenerating(true);
    setError(null);
    ipc.audioPreviewRegenerateTake().catch(() => setRegenerating(false));
  };
  const flip = (index: number) =>
    setTakes((shown) => shown.map((take) => (take.index === index ? { ...take, kept: !take.kept } : take)));

  return (
    <div className="overlay-page">
      <div ref={pane} className="overlay-glass audio-preview">
        <header className="audio-preview__header">
          <span className="ty-body audio-preview__title">{title || t("tab.audio_gen")}</span>
          <Button variant="close" aria-label={t("label.close")} onClick={close}>
            ✕
          </Button>
        </header>
        <ul className="audio-preview__takes">
          {takes.map((take) => (
            <li key={take.index} className={`audio-preview__take${take.kept ? "" : " is-skipped"}`}>
              <span className="ty-small audio-preview__label">
                {t("label.take")} {take.index}
              </span>
              {take.url ? (
                // biome-ignore lint/a11y/useMediaCaption: generated speech has no caption track
                <audio className="audio-preview__player" controls preload="auto" src={take.url} />
              ) : (
                <span className="ty-small audio-preview__pending">{t("label.generating")}</span>
              )}
              <Button
                variant={take.kept ? "primary" : "secondary"}
                className="audio-preview__toggle"
                aria-pressed={take.kept}
                onClick={() => flip(take.index)}
              >
                {take.kept ? `✓ ${t("label.keep")}` : t("label.skip")}
              </Button>
            </li>
          ))}
        </ul>
        {error && (
          <p className="ty-small audio-preview__error" role="alert">
            {error}
          </p>
        )}
        <footer className="audio-preview__footer">
          <Button variant="secondary" disabled={regenerating} onClick={regenerate}>
            {regenerating ? t("label.generating") : `+ ${t("label.regenerate")}`}
          </Button>
          <Button onClick={done}>{t("label.done")}</Button>
        </footer>
      </div>
    </div>
  );
}
