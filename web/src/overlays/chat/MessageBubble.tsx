import { type MouseEvent, memo, useMemo, useRef, useState } from "react";
import { ipc } from "../../runtime/ipc";
import type { TokenUsage } from "../../runtime/records";
import { Button } from "../../widgets";
import { isOpenableLink, renderMarkdown } from "./markdown";

export interface ShownMessage {
  role: "user" | "assistant" | "system" | "error";
  content: string;
  timestamp?: number | string | null;
  token_usage?: TokenUsage | null;
}

export interface AttachmentView {
  display_name: string;
  image?: string | null;
}

export interface BubbleLabels {
  copied: string;
  tokenIn: string;
  tokenOut: string;
  tokenTotal: string;
  apply: string;
}

const copiedFor = 1500;
const two = (value: number) => String(value).padStart(2, "0");

/** Hours and minutes today; the day and month before them on any other day. */
export function messageTime(seconds: number, now = new Date()): string {
  const when = new Date(seconds * 1000);
  const time = `${two(when.getHours())}:${two(when.getMinutes())}`;
  return when.toDateString() === now.toDateString()
    ? time
    : `${two(when.getDate())}.${two(when.getMonth() + 1)}. ${time}`;
}

function tokenLine(usage: TokenUsage | null | undefined, labels: BubbleLabels): string | null {
  if (!usage) return null;
  const parts = [
    [usage.prompt_tokens, labels.tokenIn],
    [usage.completion_tokens, labels.tokenOut],
    [usage.total_tokens, labels.tokenTotal],
  ]
    .filter(([count]) => Number(count) > 0)
    .map(([count, label]) => `${count} ${label}`);
  return parts.length ? parts.join(" · ") : null;
}

/**
 * One message. Drawn again only when its own props change, so that typing and new replies leave the
 * older bubbles alone.
 */
export const MessageBubble = memo(function MessageBubble({
  message,
  label,
  attachments,
  labels,
  suggestion,
  onApply,
}: {
  message: ShownMessage;
  label?: string | null;
  attachments?: AttachmentView[];
  labels: BubbleLabels;
  suggestion?: { pattern: string; replacement: string } | null;
  onApply?: (suggestion: { pattern: string; replacement: string }) => void;
}) {
  const markdown = message.role === "assistant" && message.content !== "";
  const html = useMemo(() => (markdown ? renderMarkdown(message.content) : ""), [markdown, message.content]);
  const [copied, setCopied] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const click = (event: MouseEvent<HTMLDivElement>) => {
    const link = (event.target as HTMLElement).closest("a");
    if (link) {
      // A link in a reply never opens in this window.
      event.preventDefault();
      const href = link.getAttribute("href") ?? "";
      if (isOpenableLink(href)) ipc.openUrl(href).catch(() => {});
      return;
    }
    if (!markdown || (event.target as HTMLElement).closest("button")) return;
    if (window.getSelection()?.toString()) return;
    ipc
      .writeClipboard(message.content)
      .then(() => {
        setCopied(true);
        clearTimeout(copiedTimer.current);
        copiedTimer.current = setTimeout(() => setCopied(false), copiedFor);
      })
      .catch(() => {});
  };

  const seconds = Number(message.timestamp);
  const time = Number.isFinite(seconds) && seconds > 0 ? messageTime(seconds) : null;
  const tokens = message.role === "assistant" ? tokenLine(message.token_usage, labels) : null;
  return (
    <div className={`chat-message chat-${message.role}`} data-role={message.role}>
      {/* biome-ignore lint/a11y/useKeyWithClickEvents lint/a11y/noStaticElementInteractions: copying is a mouse shortcut */}
      <div className={`chat-bubble${copied ? " copied" : ""}`} onClick={click}>
        {markdown ? (
          <div className="chat-markdown" dangerouslySetInnerHTML={{ __html: html }} />
        ) : (
          <div className="chat-plain own-direction">{message.content}</div>
        )}
        {attachments?.map((attachment, index) =>
          attachment.image ? (
            <img key={index} className="chat-thumb" src={attachment.image} alt={attachment.display_name} />
          ) : (
            <div key={index} className="chat-attachment-label">
              📎 {attachment.display_name}
            </div>
          ),
        )}
        {copied && <div className="chat-copied">{labels.copied}</div>}
      </div>
      {(time || label) && <div className="chat-time">{[time, label].filter(Boolean).join(" · ")}</div>}
      {tokens && <div className="chat-tokens">{tokens}</div>}
      {suggestion && onApply && (
        <Button variant="secondary" className="chat-apply" onClick={() => onApply(suggestion)}>
          {labels.apply}
        </Button>
      )}
    </div>
  );
});
