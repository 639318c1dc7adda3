import { useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { events } from "../../runtime/bridge";
import type { OverlayAppearance } from "../../runtime/events";
import { ipc } from "../../runtime/ipc";
import { applyOverlayAppearance } from "../shared/appearance";
import { BarButton } from "../shared/BarButton";
import { useOverlayPageSetup } from "../shared/pageSetup";
import { useWindowDrag } from "../shared/windowDrag";
import "../overlays.css";

export interface PasteTriggerShow extends OverlayAppearance {
  message?: string;
  ready_label?: string;
  countdown?: number;
}

const ignore = () => {};

/** "12s" while time remains; nothing otherwise. */
function countdownText(seconds: number | undefined): string | null {
  return seconds && seconds > 0 ? `${seconds}s` : null;
}

/** Says that a result waits for the user to show where it goes, and for how long. */
export function PasteTriggerOverlayPage() {
  const { t } = useApp();
  useOverlayPageSetup();
  const glass = useRef<HTMLDivElement>(null);
  const [headline, setHeadline] = useState("");
  const [readyLabel, setReadyLabel] = useState("");
  const [countdown, setCountdown] = useState<string | null>(null);
  const [visible, setVisible] = useState(false);

  useEffect(() => {
    const stops = [
      events.listen("paste-trigger-show", async (payload) => {
        const show = (payload ?? {}) as PasteTriggerShow;
        await applyOverlayAppearance(show, { opacityTarget: glass.current });
        setHeadline(show.message ?? "");
        setReadyLabel(show.ready_label ?? "");
        setCountdown(countdownText(show.countdown));
        setVisible(true);
        events.emit("overlay-ready", { label: "paste-trigger-overlay" }).catch(ignore);
      }),
      events.listen("paste-trigger-countdown", (payload) => setCountdown(countdownText(payload?.remaining))),
    ];
    return () => {
      for (const stop of stops) stop.then((unlisten) => unlisten());
    };
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") ipc.cancelPendingPaste().catch(ignore);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const drag = useWindowDrag(".paste-trigger-close");
  return (
    <div className="overlay-page">
      <div
        id="glass"
        ref={glass}
        className={`overlay-glass paste-trigger-glass${visible ? " visible" : ""}`}
        {...drag}
      >
        <span className="paste-trigger-badge" aria-hidden="true">
          ✓
        </span>
        <div className="paste-trigger-texts">
          <div className="paste-trigger-headline">{headline}</div>
          <div className="paste-trigger-ready">{readyLabel}</div>
        </div>
        {countdown && <span className="paste-trigger-countdown">{countdown}</span>}
        <BarButton
          className="paste-trigger-close"
          label={t("overlay.btn.cancel")}
          onClick={() => ipc.cancelPendingPaste().catch(ignore)}
        >
          ×
        </BarButton>
      </div>
    </div>
  );
}
