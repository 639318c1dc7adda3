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
import { type ChatShow, ChatWindow } from "./ChatWindow";
import "../overlays.css";
import "./chat.css";

type ChatOverlayShow = ChatShow & OverlayAppearance & { duration_secs?: number; timer_style?: string };

const ignore = () => {};
const two = (value: number) => String(value).padStart(2, "0");

/** The chat overlay: a full chat with its conversations, or a result chat that goes on from a run. */
export function ChatOverlayApp() {
  const { t, state } = useApp();
  useOverlayPageSetup({ allowContextMenu: true });
  const glass = useRef<HTMLDivElement>(null);
  const [show, setShow] = useState<ChatOverlayShow>({});
  const [shows, setShows] = useState(0);
  const [settingsOpen, setSettingsOpen] = useState(false);

  const timer = useOverlayTimer(
    show.result_chat_mode ? (show.duration_secs ?? 0) : 0,
    ignore,
    () => ipc.cancelChatOverlayTimer().catch(ignore),
    shows,
  );
  const pause = useCallback(() => {
    if (!timer.paused) timer.pause();
  }, [timer]);

  useEffect(() => {
    const stop = events.listen("chat-overlay-show", async (payload) => {
      const next = (payload ?? {}) as ChatOverlayShow;
      await applyOverlayAppearance(next, { opacityTarget: glass.current });
      setShow(next);
      setSettingsOpen(false);
      setShows((count) => count + 1);
      events.emit("overlay-ready", { label: "chat-overlay" }).catch(ignore);
    });
    return () => {
      stop.then((unlisten) => unlisten());
    };
  }, []);

  const close = () => {
    ipc
      .hideChatOverlay()
      .catch((error) => console.error(`ChatOverlayApp: hideChatOverlay: ${String(error)}`));
    ipc
      .restoreChatForeground()
      .catch((error) => console.error(`ChatOverlayApp: restoreChatForeground: ${String(error)}`));
  };
  const drag = useWindowDrag("button");

  if (state.status === "initializing") return null;
  const resultChat = show.result_chat_mode === true;
  const counting = resultChat && timer.durationSecs > 0 && timer.remaining > 0 && !timer.paused;
  return (
    <div className="overlay-page">
      <OverlayResizeHandles />
      <div ref={glass} className="overlay-glass chat-glass">
        <div className={resultChat ? "chat-result-header" : "chat-topbar"} {...drag}>
          {counting && (
            <span className="chat-remaining">
              {two(Math.floor(timer.remaining / 60))}:{two(Math.floor(timer.remaining % 60))}
            </span>
          )}
          {resultChat && (
            <OverlayTimerDisplay
              durationSecs={timer.durationSecs}
              animationKey={timer.animationKey}
              paused={timer.paused}
              direction="grow"
              timerStyle={show.timer_style ?? "countdown"}
              remaining={timer.remaining}
            />
          )}
          {counting && (
            <BarButton className="btn-bar" label={t("label.result_chat_pause")} onClick={pause}>
              ❚❚
            </BarButton>
          )}
          <BarButton
            className={`btn-bar${settingsOpen ? " active-toggle" : ""}`}
            label={t("chat.settings")}
            onClick={() => {
              if (resultChat) pause();
              setSettingsOpen((open) => !open);
            }}
          >
            ⚙
          </BarButton>
          <BarButton className="btn-bar" label={t("chat.close")} onClick={close}>
            ×
          </BarButton>
        </div>
        <ChatWindow
          show={show}
          shows={shows}
          onInteract={resultChat ? pause : ignore}
          settingsOpen={settingsOpen}
        />
      </div>
    </div>
  );
}
