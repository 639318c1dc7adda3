import { useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { events } from "../../runtime/bridge";
import type { OverlayAppearance } from "../../runtime/events";
import { ipc } from "../../runtime/ipc";
import { currentWindow } from "../../runtime/shell";
import { applyOverlayAppearance } from "../shared/appearance";
import { BarButton } from "../shared/BarButton";
import { useOverlayPageSetup } from "../shared/pageSetup";
import { useWindowDrag } from "../shared/windowDrag";
import { countdownLabel, levelBars, levelCount, type RecordingState } from "./levels";
import "../overlays.css";

type StatePayload = RecordingState | (OverlayAppearance & { state: RecordingState });

const ignore = () => {};
const silence = () => new Array<number>(levelCount).fill(0);

/** The dictation indicator: live levels, the time left, and cancel, pause and finish. */
export function RecordingOverlayPage() {
  const { t } = useApp();
  useOverlayPageSetup();
  const glass = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const levels = useRef(silence());
  const stateNow = useRef<RecordingState>("recording");
  const [state, setState] = useState<RecordingState>("recording");
  const [paused, setPaused] = useState(false);
  const [controls, setControls] = useState(true);
  const [countdown, setCountdown] = useState<{ text: string; warning: boolean } | null>(null);
  const [chainStep, setChainStep] = useState<number | null>(null);

  useEffect(() => {
    const measure = () => {
      const surface = canvas.current;
      if (!surface) return;
      const ratio = window.devicePixelRatio || 1;
      surface.width = surface.clientWidth * ratio;
      surface.height = surface.clientHeight * ratio;
      surface.getContext("2d")?.setTransform(ratio, 0, 0, ratio, 0, 0);
    };
    const showControls = (on: boolean) => {
      setControls(on);
      currentWindow().setIgnoreCursorEvents(!on).catch(ignore);
    };
    const stops = [
      events.listen("overlay-state", async (payload) => {
        const next: StatePayload = payload as StatePayload;
        const change = typeof next === "string" ? { state: next } : next;
        stateNow.current = change.state;
        setState(change.state);
        if (typeof next !== "string" && (next.scale !== undefined || next.opacity !== undefined))
          await applyOverlayAppearance(next, {
            opacityTarget: glass.current,
            boxColorVars: ["--surface-2", "--input-bg"],
            bgOpacityCoefficient: 0.85,
          });
        if (change.state === "processing") {
          setCountdown(null);
          setChainStep(null);
          showControls(true);
          events.emit("overlay-ready", { label: "recording-overlay" }).catch(ignore);
        } else if (change.state === "recording") {
          levels.current = silence();
          measure();
          showControls(true);
          setPaused(false);
          events.emit("overlay-ready", { label: "recording-overlay" }).catch(ignore);
        } else if (change.state === "paused") {
          setPaused(true);
        } else {
          setCountdown(null);
          showControls(false);
        }
      }),
      events.listen("overlay-amplitude", (payload) => {
        const level = (payload as { level?: number } | null)?.level ?? 0;
        levels.current = [...levels.current.slice(1), level];
      }),
      events.listen("overlay-countdown", (payload) => {
        const remaining = (payload as { remaining?: number } | null)?.remaining ?? 0;
        if (stateNow.current === "recording" || stateNow.current === "paused")
          setCountdown(countdownLabel(remaining));
      }),
      events.listen("chain-step", (payload) => setChainStep(payload.step)),
    ];
    measure();
    window.addEventListener("resize", measure);
    return () => {
      window.removeEventListener("resize", measure);
      for (const stop of stops) stop.then((unlisten) => unlisten());
    };
  }, []);

  useEffect(() => {
    let frame = 0;
    const draw = () => {
      frame = requestAnimationFrame(draw);
      const surface = canvas.current;
      const context = surface?.getContext("2d");
      if (!surface || !context || stateNow.current === "processing") return;
      const width = surface.clientWidth;
      const height = surface.clientHeight;
      const ratio = window.devicePixelRatio || 1;
      if (surface.width !== Math.round(width * ratio)) {
        surface.width = Math.round(width * ratio);
        surface.height = Math.round(height * ratio);
        context.setTransform(ratio, 0, 0, ratio, 0, 0);
      }
      context.clearRect(0, 0, width, height);
      for (const bar of levelBars(levels.current, stateNow.current, width, height)) {
        context.fillStyle = bar.color;
        context.fillRect(bar.x, bar.y, bar.width, bar.height);
      }
    };
    frame = requestAnimationFrame(draw);
    return () => cancelAnimationFrame(frame);
  }, []);

  const cancel = () => {
    ipc.cancelProcessing().catch(ignore);
    if (stateNow.current === "processing") return;
    events.emit("overlay-cancel", {}).catch(ignore);
    ipc.restoreWindowForeground().catch(ignore);
  };
  const forward = (event: "overlay-pause-toggle" | "overlay-finish") => () => {
    events.emit(event, {}).catch(ignore);
    ipc.restoreWindowForeground().catch(ignore);
  };
  const drag = useWindowDrag("button");
  const processing = state === "processing";

  return (
    <div className="overlay-page">
      <div
        ref={glass}
        className={`overlay-glass recording-glass${processing ? " processing" : ""}`}
        {...drag}
      >
        {countdown && (
          <span className={`recording-countdown${countdown.warning ? " warning" : ""}`}>
            {countdown.text}
          </span>
        )}
        <canvas ref={canvas} className="recording-levels" hidden={processing} />
        {processing && <span className="recording-spinner" role="progressbar" />}
        {processing && chainStep !== null && <span className="recording-step">{chainStep}</span>}
        {controls && (
          <div className={processing ? "recording-cancel-only" : "recording-buttons"}>
            <BarButton className="recording-btn cancel" label={t("overlay.btn.cancel")} onClick={cancel}>
              ×
            </BarButton>
            {!processing && (
              <>
                <BarButton
                  className="recording-btn pause"
                  label={t(paused ? "overlay.btn.resume" : "overlay.btn.pause")}
                  onClick={forward("overlay-pause-toggle")}
                >
                  {paused ? "▶" : "❚❚"}
                </BarButton>
                <BarButton
                  className="recording-btn finish"
                  label={t("overlay.btn.finish")}
                  onClick={forward("overlay-finish")}
                >
                  ✓
                </BarButton>
              </>
            )}
          </div>
        )}
      </div>
    </div>
  );
}
