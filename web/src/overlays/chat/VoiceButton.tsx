import { Mic } from "lucide-react";
import { useEffect, useState } from "react";
import { events } from "../../runtime/bridge";

type VoiceState = "idle" | "recording" | "processing";

/**
 * Dictation into the chat. The main window records and transcribes; this button only asks it to start and
 * stop, and hands on what comes back.
 */
export function VoiceButton({
  sttConnectionId,
  t,
  onInteract,
  onBusy,
  onText,
  onError,
}: {
  sttConnectionId: string;
  t: (key: string) => string;
  onInteract: () => void;
  onBusy: (busy: boolean) => void;
  onText: (text: string) => void;
  onError: (message: string) => void;
}) {
  const [state, setState] = useState<VoiceState>("idle");
  useEffect(() => {
    const stops = [
      events.listen("chat-voice-state", (payload) => {
        const next = (payload as { state?: VoiceState } | null)?.state ?? "idle";
        setState(next);
        onBusy(next === "processing");
      }),
      events.listen("chat-voice-result", (payload) => {
        const result = (payload ?? {}) as { text?: string; error?: string };
        setState("idle");
        onBusy(false);
        if (result.error) onError(t(result.error));
        else if (result.text) onText(result.text);
      }),
    ];
    return () => {
      for (const stop of stops) stop.then((unlisten) => unlisten());
    };
  }, [t, onBusy, onText, onError]);

  const click = () => {
    onInteract();
    if (state === "idle")
      events.emit("chat-voice-start", { language: "", stt_connection_id: sttConnectionId }).catch(() => {});
    else if (state === "recording") events.emit("chat-voice-stop", {}).catch(() => {});
  };
  const tooltip = { idle: "chat.mic_start", recording: "chat.mic_stop", processing: "chat.mic_processing" }[
    state
  ];
  return (
    <button
      type="button"
      className={`chat-voice ${state}`}
      title={t(tooltip)}
      aria-label={t(tooltip)}
      disabled={state === "processing"}
      onClick={click}
    >
      <Mic size={16} aria-hidden="true" />
    </button>
  );
}
