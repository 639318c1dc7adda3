import { useEffect, useRef } from "react";
import { useApp } from "../../runtime/AppProvider";
import { events } from "../../runtime/bridge";
import { ipc, toBase64 } from "../../runtime/ipc";
import { errorText, logError } from "../../runtime/log";
import { effectiveRecordingOptions, listMicrophones, recordingToWav, scopeValues } from "../shared/capture";

const pieceMs = 250;
const ignore = () => {};
const sendState = (state: "recording" | "processing" | "idle") =>
  events.emit("chat-voice-state", { state }).catch(ignore);
const sendResult = (result: { text: string } | { error: string }) =>
  events.emit("chat-voice-result", result).catch(ignore);

/**
 * Voice input for the chat overlay, which may not open the microphone itself: it asks here by events and
 * gets the transcript back the same way. Runs beside a main recording and shares only the microphone.
 */
export function useChatVoice() {
  const { state } = useApp();
  const settings = useRef(state.settings);
  settings.current = state.settings;

  useEffect(() => {
    let removed = false;
    let recorder: MediaRecorder | null = null;

    const refuse = async (what: string, error: unknown) => {
      logError(`[ChatVoice] ${what}`, error);
      await sendResult({ error: "chat.error_mic_access" });
      await sendState("idle");
    };

    const start = async (request: { language?: string; stt_connection_id?: string } | null) => {
      if (recorder && recorder.state !== "inactive") return;
      const values = scopeValues("chat", settings.current);
      const { constraints, sampleRate } = effectiveRecordingOptions(
        values,
        settings.current,
        await listMicrophones(),
      );
      let stream: MediaStream;
      try {
        stream = await navigator.mediaDevices.getUserMedia({ audio: constraints });
      } catch (error) {
        return refuse("microphone", error);
      }
      if (removed) {
        for (const track of stream.getTracks()) track.stop();
        return;
      }
      const chunks: Blob[] = [];
      let own: MediaRecorder;
      try {
        own = new MediaRecorder(stream, { mimeType: "audio/webm", audioBitsPerSecond: 128_000 });
      } catch (error) {
        // The microphone is open by now; a recorder that cannot run must not keep it.
        for (const track of stream.getTracks()) track.stop();
        return refuse("recorder", error);
      }
      recorder = own;
      own.ondataavailable = (event) => {
        if (event.data.size > 0) chunks.push(event.data);
      };
      own.onstop = async () => {
        for (const track of stream.getTracks()) track.stop();
        if (recorder === own) recorder = null;
        if (removed) return;
        if (chunks.length === 0) return void sendState("idle");
        await sendState("processing");
        try {
          const wav = await recordingToWav(new Blob(chunks, { type: "audio/webm" }), sampleRate);
          const text = await ipc.transcribeChatAudio(
            toBase64(wav),
            request?.language || null,
            request?.stt_connection_id ?? null,
          );
          await sendResult({ text: text ?? "" });
        } catch (error) {
          await sendResult({ error: errorText(error) });
        }
        await sendState("idle");
      };
      own.start(pieceMs);
      await sendState("recording");
    };

    const unlistens = [
      events.listen("chat-voice-start", (payload) => void start(payload as never)),
      events.listen("chat-voice-stop", () => {
        if (recorder && recorder.state !== "inactive") recorder.stop();
      }),
    ];
    return () => {
      removed = true;
      if (recorder && recorder.state !== "inactive") recorder.stop();
      for (const unlisten of unlistens) unlisten.then((stop) => stop(), ignore);
    };
  }, []);
}
