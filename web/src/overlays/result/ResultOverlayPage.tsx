import { useCallback, useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { events } from "../../runtime/bridge";
import type { OverlayAppearance } from "../../runtime/events";
import { ipc } from "../../runtime/ipc";
import { applyOverlayAppearance } from "../shared/appearance";
import { BarButton } from "../shared/BarButton";
import { OverlayResizeHandles } from "../shared/OverlayResizeHandles";
import { OverlayTimerDisplay, useOverlayTimer } from "../shared/overlayTimer";
import { useOverlayPageSetup } from "../shared/pageSetup";
import { useWindowDrag } from "../shared/windowDrag";
import "../overlays.css";

export interface ResultOverlayShow extends OverlayAppearance {
  text?: string;
  duration_secs?: number;
  timer_style?: string;
  prompt_tokens?: number | null;
  completion_tokens?: number | null;
  total_tokens?: number | null;
  input_text?: string | null;
  connection_id?: string | null;
}

/** "12+30=42 tok", or nothing when the run reported no tokens. */
export function tokenLine(show: ResultOverlayShow, unit: string): string | null {
  if (!show.total_tokens) return null;
  return `${show.prompt_tokens ?? 0}+${show.completion_tokens ?? 0}=${show.total_tokens} ${unit}`;
}

const copiedFor = 1200;
const ignore = () => {};

/** The result of a run, shown beside the program the user works in. A click copies it. */
export function ResultOverlayPage() {
  const { t } = useApp();
  useOverlayPageSetup();
  const glass = useRef<HTMLDivElement>(null);
  const textArea = useRef<HTMLDivElement>(null);
  const current = useRef({ text: "", input: "", connection: "" });
  const [text, setText] = useState("");
  // The last show's figures. Its labels are the page's own texts, so that a change of language reaches a
  // result already on screen.
  const [shown, setShown] = useState<ResultOverlayShow>({});
  const [duration, setDuration] = useState(0);
  const [timerStyle, setTimerStyle] = useState("countdown");
  const [shows, setShows] = useState(0);
  const [copied, setCopied] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const hide = useCallback(() => {
    ipc.hideResultOverlay().catch(ignore);
  }, []);
  const tokens = tokenLine(shown, t("label.unit_tok"));
  const timer = useOverlayTimer(duration, hide, () => ipc.cancelResultOverlayTimer().catch(ignore), shows);

  useEffect(() => {
    const stops = [
      events.listen("result-overlay-show", async (payload) => {
        const show = (payload ?? {}) as ResultOverlayShow;
        await applyOverlayAppearance(show, { opacityTarget: glass.current });
        current.current = {
          text: show.text ?? "",
          input: show.input_text ?? "",
          connection: show.connection_id ?? "",
        };
        setText(current.current.text);
        textArea.current?.scrollTo?.({ top: 0 });
        setShown(show);
        setDuration(show.duration_secs ?? 0);
        setTimerStyle(show.timer_style ?? "countdown");
        setShows((count) => count + 1);
        events.emit("overlay-ready", { label: "result-overlay" }).catch(ignore);
      }),
      events.listen("action-executing", (running) => {
        if (running !== true) return;
        setDuration(0);
        hide();
      }),
    ];
    return () => {
      for (const stop of stops) stop.then((unlisten) => unlisten());
    };
  }, [hide]);

  const copy = () => {
    const value = current.current.text;
    if (!value) return;
    ipc
      .writeClipboard(value)
      .then(() => {
        setCopied(true);
        clearTimeout(copiedTimer.current);
        copiedTimer.current = setTimeout(() => setCopied(false), copiedFor);
      })
      .catch(ignore);
  };
  const drag = useWindowDrag(".btn-bar", copy);

  const close = () => {
    setDuration(0);
    ipc.hideResultOverlay().catch(ignore);
    ipc.restoreResultForeground().catch(ignore);
  };
  const toChat = () => {
    setDuration(0);
    const { text: result, input, connection } = current.current;
    ipc.convertPopupToChat(result, input, connection).catch(ignore);
  };

  return (
    <div className="overlay-page">
      <OverlayResizeHandles />
      <div ref={glass} className="overlay-glass result-glass" {...drag}>
        <div className="result-bar">
          <OverlayTimerDisplay
            durationSecs={timer.durationSecs}
            animationKey={timer.animationKey}
            paused={timer.paused}
            direction="shrink"
            timerStyle={timerStyle}
            remaining={timer.remaining}
          />
          {duration > 0 && (
            <BarButton
              className="btn-bar"
              label={t("overlay.btn.pause")}
              disabled={timer.paused}
              onClick={timer.pause}
            >
              ❚❚
            </BarButton>
          )}
          <BarButton className="btn-bar" label={t("overlay.btn.to_chat")} onClick={toChat}>
            <span className="reading-arrow">→</span>
          </BarButton>
          <BarButton className="btn-bar" label={t("label.close")} onClick={close}>
            ×
          </BarButton>
        </div>
        <div ref={textArea} className="result-text own-direction" title={t("overlay.result.click_to_copy")}>
          {text}
        </div>
        <div className={`result-toast${copied ? " shown" : ""}`} role="status">
          {copied ? t("overlay.result.copied") : ""}
        </div>
        {tokens && <div className="result-tokens">{tokens}</div>}
      </div>
    </div>
  );
}
