import { ArrowDown } from "lucide-react";
import { forwardRef, useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { events } from "../../runtime/bridge";
import { ipc } from "../../runtime/ipc";
import type { ChatAttachment, ChatConversation, ChatConversationSummary } from "../../runtime/records";
import { currentWindow } from "../../runtime/shell";
import { Button } from "../../widgets";
import { AttachmentBar, AttachmentMenu } from "./Attachments";
import {
  attachmentArguments,
  fileName,
  maxPendingAttachments,
  prepareFiles,
  readAsDataUrl,
} from "./attachments";
import { ChatInput, type ChatInputHandle } from "./ChatInput";
import { ChatSettingsPanel } from "./ChatSettingsPanel";
import { type AttachmentView, MessageBubble, type ShownMessage } from "./MessageBubble";
import { regexSuggestion } from "./markdown";
import { useFollowBottom } from "./useFollowBottom";
import { VoiceButton } from "./VoiceButton";

export interface ChatShow {
  default_connection_id?: string | null;
  default_stt_connection_id?: string | null;
  select_conversation_id?: string | null;
  auto_message?: string | null;
  result_chat_mode?: boolean;
  action_label?: string | null;
  show_sidebar?: boolean;
}

export interface ChatWindowHandle {
  pauseTimer(): void;
}

const wizardMarker = "regex assistant built into Brindlewharf";
const logFailure = (tag: string) => (error: unknown) => console.error(`${tag}: ${String(error)}`);
const nowSeconds = () => Date.now() / 1000;
const suggestions = [1, 2, 3, 4];

/** The conversations of the chat overlay: the list, the open one, and sending in it. */
export const ChatWindow = forwardRef<
  ChatWindowHandle,
  { show: ChatShow; shows: number; onInteract: () => void; settingsOpen: boolean }
>(function ChatWindow({ show, shows, onInteract, settingsOpen }, ref) {
  const { t, state } = useApp();
  const llmConnections = useMemo(
    () => state.connections.filter((connection) => connection.capabilities.includes("llm")),
    [state.connections],
  );
  const [summaries, setSummaries] = useState<ChatConversationSummary[]>([]);
  const [active, setActive] = useState<
    (Omit<ChatConversation, "messages"> & { messages: ShownMessage[] }) | null
  >(null);
  const [sending, setSending] = useState(false);
  const [pending, setPending] = useState<ChatAttachment[]>([]);
  const [sentAttachments, setSentAttachments] = useState<Record<number, AttachmentView[]>>({});
  const [dropping, setDropping] = useState(false);
  const [armedDelete, setArmedDelete] = useState<string | null>(null);
  const input = useRef<ChatInputHandle>(null);
  const autoSent = useRef<string | null>(null);
  const resultChat = show.result_chat_mode === true;
  const sidebar = !resultChat || show.show_sidebar === true;

  useImperativeHandle(ref, () => ({ pauseTimer: onInteract }));

  const loadSummaries = useCallback(async () => {
    try {
      const list = await ipc.getChatConversations();
      setSummaries(list);
      return list;
    } catch (error) {
      logFailure("ChatWindow: loadConversations")(error);
      return [];
    }
  }, []);

  const open = useCallback(async (id: string) => {
    try {
      const conversation = await ipc.getChatConversation(id);
      setActive(conversation as ChatConversation & { messages: ShownMessage[] });
      setSentAttachments({});
    } catch (error) {
      logFailure("ChatWindow: loadConversation")(error);
    }
  }, []);

  const create = useCallback(async () => {
    const preferred = llmConnections.find(
      (connection) => connection.connection_id === show.default_connection_id,
    );
    const connection = preferred ?? llmConnections[0];
    if (!connection) return;
    try {
      const conversation = await ipc.createChatConversation(connection.connection_id, null, null);
      setActive(conversation as ChatConversation & { messages: ShownMessage[] });
      setSentAttachments({});
      await loadSummaries();
      input.current?.focus();
    } catch (error) {
      logFailure("ChatWindow: createNewConversation")(error);
    }
  }, [llmConnections, show.default_connection_id, loadSummaries]);

  // Each show opens what it names, else an unused conversation, else the newest, else a new one.
  useEffect(() => {
    if (shows === 0) return;
    let superseded = false;
    (async () => {
      const id = show.select_conversation_id;
      if (resultChat && id) {
        setPending([]);
        await open(id);
        if (sidebar) await loadSummaries();
      } else {
        const list = await loadSummaries();
        if (superseded) return;
        const target = id ?? list.find((summary) => summary.message_count === 0)?.id ?? list[0]?.id;
        if (target) await open(target);
        else await create();
      }
      if (!superseded) input.current?.focus();
    })();
    return () => {
      superseded = true;
    };
  }, [shows]);

  const send = useCallback(
    async (text: string, byUser = true) => {
      if (!active || sending) return;
      if (byUser) onInteract();
      const taken = pending;
      setPending([]);
      const index = active.messages.length;
      const before = active.messages.length;
      setActive((current) =>
        current
          ? {
              ...current,
              messages: [...current.messages, { role: "user", content: text, timestamp: nowSeconds() }],
            }
          : current,
      );
      if (taken.length)
        setSentAttachments((current) => ({
          ...current,
          [index]: taken.map((attachment) => ({
            display_name: attachment.display_name,
            image: attachment.image_base64,
          })),
        }));
      setSending(true);
      try {
        const { image, attachedText } = await attachmentArguments(
          taken,
          t,
          show.default_stt_connection_id ?? null,
        );
        const reply = await ipc.sendChatMessage(active.id, text, image, attachedText);
        setActive((current) =>
          current?.id === active.id
            ? { ...current, messages: [...current.messages, reply as ShownMessage] }
            : current,
        );
        if (before <= 1 && text.trim() !== "")
          // Forty characters, never half of one that takes two code units.
          ipc
            .updateChatConversationMeta(active.id, Array.from(text).slice(0, 40).join(""), null, null)
            .catch(() => {});
        if (!resultChat) loadSummaries();
      } catch (error) {
        setActive((current) =>
          current
            ? {
                ...current,
                messages: [
                  ...current.messages,
                  { role: "error", content: String(error), timestamp: nowSeconds() },
                ],
              }
            : current,
        );
      } finally {
        setSending(false);
        input.current?.focus();
      }
    },
    [active, sending, pending, onInteract, resultChat, loadSummaries, t, show.default_stt_connection_id],
  );

  // The automatic first message goes once the conversation it belongs to is open.
  useEffect(() => {
    const message = show.auto_message;
    if (!active || !message || active.id !== show.select_conversation_id || sending) return;
    const key = `${active.id}\n${message}`;
    if (autoSent.current === key) return;
    autoSent.current = key;
    // The program's own first message leaves a result chat's timer running.
    send(message, false);
  }, [active, show.auto_message, show.select_conversation_id, sending, send]);

  const remove = async (id: string) => {
    if (armedDelete !== id) {
      setArmedDelete(id);
      setTimeout(() => setArmedDelete((armed) => (armed === id ? null : armed)), 2000);
      return;
    }
    setArmedDelete(null);
    try {
      await ipc.deleteChatConversation(id);
    } catch (error) {
      logFailure("ChatWindow: deleteConversation")(error);
    }
    const list = await loadSummaries();
    if (active?.id !== id) return;
    if (list[0]) await open(list[0].id);
    else {
      setActive(null);
      await create();
    }
  };

  const [dictating, setDictating] = useState(false);
  const showError = useCallback(
    (message: string) =>
      setActive((current) =>
        current
          ? {
              ...current,
              messages: [...current.messages, { role: "error", content: message, timestamp: nowSeconds() }],
            }
          : current,
      ),
    [],
  );
  // Dictated words join the text before the caret with one blank.
  const dictated = useCallback((text: string) => input.current?.insert(text, true), []);

  // A sixth attachment is left out while five are pending.
  const addAttachments = (more: ChatAttachment[]) =>
    setPending((current) => [...current, ...more].slice(0, Math.max(current.length, maxPendingAttachments)));
  // A file that cannot be attached says why where the user looks, and the others come all the same.
  const attachmentFailed = (path: string, error: unknown) =>
    showError(`[${t("chat.attachment_failed_label")}: ${fileName(path)}] ${String(error)}`);
  // The drop listener lives as long as the window, and so speaks the language of the moment through this.
  const dropFailed = useRef(attachmentFailed);
  dropFailed.current = attachmentFailed;
  const pickFiles = async () => {
    onInteract();
    try {
      addAttachments(await prepareFiles(await ipc.pickChatAttachmentFiles(), attachmentFailed));
    } catch (error) {
      console.error(`ChatWindow: handleAttachFile: ${String(error)}`);
    }
  };
  // Text from the clipboard goes into the message itself; a picture or files become attachments.
  const pasteClipboard = async () => {
    onInteract();
    try {
      const clipboard = await ipc.getClipboardForChat();
      if (clipboard.content_type === "text" && clipboard.text) input.current?.insert(clipboard.text);
      else if (clipboard.content_type === "image" && clipboard.image_base64)
        addAttachments([
          {
            attachment_type: "image",
            display_name: t("chat.clipboard_image"),
            image_base64: clipboard.image_base64,
          },
        ]);
      else if (clipboard.content_type === "files" && clipboard.file_paths)
        addAttachments(await prepareFiles(clipboard.file_paths, attachmentFailed));
    } catch (error) {
      console.error(`ChatWindow: handleAttachClipboard: ${String(error)}`);
    }
  };

  const pasteImage = async (image: File) => {
    try {
      const data = await readAsDataUrl(image);
      addAttachments([
        { attachment_type: "image", display_name: image.name || t("chat.pasted_image"), image_base64: data },
      ]);
    } catch (error) {
      console.error(`ChatWindow: pasted image: ${String(error)}`);
    }
  };

  // An empty field leaves a conversation without a prompt of its own following its connection's.
  const saveSettings = async (connectionId: string, systemPrompt: string) => {
    if (!active) return;
    const prompt = systemPrompt === "" && active.system_prompt == null ? null : systemPrompt;
    try {
      await ipc.updateChatConversationMeta(active.id, null, prompt, connectionId);
      await open(active.id);
    } catch (error) {
      logFailure("ChatWindow: saveSettings")(error);
    }
  };
  const panelWasOpen = useRef(settingsOpen);
  useEffect(() => {
    if (panelWasOpen.current && !settingsOpen) input.current?.focus();
    panelWasOpen.current = settingsOpen;
  }, [settingsOpen]);

  // Dropped files arrive as paths from the window; the page itself never opens them.
  useEffect(() => {
    const stay = (event: DragEvent) => event.preventDefault();
    document.addEventListener("dragover", stay);
    document.addEventListener("drop", stay);
    let stop: (() => void) | undefined;
    currentWindow()
      .onFileDrop(async (event) => {
        setDropping(event.type === "enter");
        if (event.type === "drop")
          addAttachments(await prepareFiles(event.paths, (path, error) => dropFailed.current(path, error)));
      })
      .then((unlisten) => {
        stop = unlisten;
      })
      .catch(() => {});
    return () => {
      document.removeEventListener("dragover", stay);
      document.removeEventListener("drop", stay);
      stop?.();
    };
  }, []);

  const wizard = (active?.system_prompt ?? "").includes(wizardMarker);
  const labels = useMemo(
    () => ({
      copied: t("overlay.result.copied"),
      tokenIn: t("chat.token_in"),
      tokenOut: t("chat.token_out"),
      tokenTotal: t("chat.token_total"),
      apply: t("chat.apply_button"),
    }),
    [t],
  );
  const apply = useCallback((suggestion: { pattern: string; replacement: string }) => {
    events.emit("chat-apply-regex", suggestion).catch(() => {});
  }, []);

  const messages = active?.messages ?? [];
  const firstUser = resultChat ? messages.findIndex((message) => message.role === "user") : -1;
  const firstAssistant = messages.findIndex(
    (message, index) => message.role === "assistant" && index !== firstUser,
  );
  const visible = messages
    .map((message, index) => ({ message, index }))
    .filter(({ message, index }) => message.role !== "system" && index !== firstUser);
  const busy = sending || dictating;
  // The row of pending attachments takes its height from the list when it comes.
  const follow = useFollowBottom(active?.id, [messages, busy, pending.length > 0], settingsOpen);

  return (
    <div className={`chat-window${resultChat ? " compact" : ""}`}>
      {dropping && <div className="chat-drop-zone">{t("chat.drop_files_here")}</div>}
      {sidebar && (
        <nav className={`chat-sidebar${resultChat ? " narrow" : ""}`}>
          <Button
            variant="secondary"
            className="chat-new"
            title={t("chat.new_conversation")}
            aria-label={t("chat.new_conversation")}
            onClick={create}
          >
            +
          </Button>
          {summaries.map((summary, position) => {
            const label = summary.title || `${t("chat.title")} ${position + 1}`;
            return (
              <div
                key={summary.id}
                className={`chat-tab${summary.id === active?.id ? " active" : ""}`}
                title={label}
              >
                <button
                  type="button"
                  className="chat-tab-open"
                  onClick={() => summary.id !== active?.id && open(summary.id)}
                >
                  {label}
                </button>
                <button
                  type="button"
                  className={`chat-tab-delete${armedDelete === summary.id ? " armed" : ""}`}
                  title={t(armedDelete === summary.id ? "chat.delete_confirm" : "chat.delete_conversation")}
                  onClick={() => remove(summary.id)}
                >
                  ×
                </button>
              </div>
            );
          })}
        </nav>
      )}
      <section className="chat-main">
        {settingsOpen && active && (
          <ChatSettingsPanel
            connectionId={active.connection_id}
            systemPrompt={active.system_prompt ?? ""}
            connections={llmConnections}
            t={t}
            onSave={saveSettings}
          />
        )}
        <div className="chat-list">
          <div className="chat-messages" role="log" ref={follow.list} onScroll={follow.onScroll}>
            {visible.length === 0 && !busy && (
              <div className="chat-empty">
                <p>{t("chat.no_messages")}</p>
                <div className="chat-suggestions">
                  {suggestions.map((number) => (
                    <Button
                      key={number}
                      variant="secondary"
                      onClick={() => input.current?.replace(t(`chat.suggestion_${number}_value`))}
                    >
                      {t(`chat.suggestion_${number}`)}
                    </Button>
                  ))}
                </div>
              </div>
            )}
            {visible.map(({ message, index }) => (
              <MessageBubble
                key={index}
                message={message}
                label={resultChat && index === firstAssistant ? show.action_label : null}
                attachments={sentAttachments[index]}
                labels={labels}
                suggestion={wizard && message.role === "assistant" ? regexSuggestion(message.content) : null}
                onApply={apply}
              />
            ))}
            {busy && (
              <div className="chat-typing" aria-busy="true">
                <span />
                <span />
                <span />
              </div>
            )}
          </div>
          {!follow.atBottom && (
            <button
              type="button"
              className="chat-to-bottom"
              title={t("chat.scroll_to_bottom")}
              aria-label={t("chat.scroll_to_bottom")}
              onClick={follow.toBottom}
            >
              <ArrowDown size={16} aria-hidden="true" />
            </button>
          )}
        </div>
        <AttachmentBar
          attachments={pending}
          t={t}
          onRemove={(index) => setPending((current) => current.filter((_, at) => at !== index))}
        />
        <div className="chat-disclaimer">{t("label.ai_disclaimer")}</div>
        <div className="chat-controls">
          <AttachmentMenu t={t} onOpen={onInteract} onPickFiles={pickFiles} onClipboard={pasteClipboard} />
          {show.default_stt_connection_id && (
            <VoiceButton
              sttConnectionId={show.default_stt_connection_id}
              t={t}
              onInteract={onInteract}
              onBusy={setDictating}
              onText={dictated}
              onError={showError}
            />
          )}
          <ChatInput
            ref={input}
            disabled={busy || !active}
            canSendEmpty={pending.length > 0}
            placeholder={t("chat.input_placeholder")}
            sendLabel={t("chat.send")}
            onSend={send}
            onInteract={onInteract}
            onPasteImage={pasteImage}
          />
        </div>
      </section>
    </div>
  );
});
