import {
  type ClipboardEvent,
  forwardRef,
  type KeyboardEvent,
  useEffect,
  useImperativeHandle,
  useRef,
  useState,
} from "react";
import { pastedImage } from "./attachments";

export interface ChatInputHandle {
  focus(): void;
  /** Replaces the whole text. */
  replace(text: string): void;
  /** At the caret, in place of any selection; `spaced` puts a blank between it and a word before. */
  insert(text: string, spaced?: boolean): void;
}

const maxLength = 100_000;
const maxHeight = 80;

/**
 * The text being typed lives here alone, so that a key press draws only this line and never the messages.
 */
export const ChatInput = forwardRef<
  ChatInputHandle,
  {
    disabled: boolean;
    canSendEmpty: boolean;
    placeholder: string;
    sendLabel: string;
    onSend: (text: string) => void;
    onInteract: () => void;
    /** A picture pasted into the line: it becomes an attachment instead of text. */
    onPasteImage: (image: File) => void;
  }
>(function ChatInput(
  { disabled, canSendEmpty, placeholder, sendLabel, onSend, onInteract, onPasteImage },
  ref,
) {
  const [text, setText] = useState("");
  const area = useRef<HTMLTextAreaElement>(null);
  const fit = () => {
    const element = area.current;
    if (!element) return;
    element.style.height = "auto";
    // The height includes the borders, which the scroll height leaves out. Below the limit the field
    // shows all of its text, and a zoom's rounding must not give it a scroll bar.
    const wanted = element.scrollHeight + element.offsetHeight - element.clientHeight;
    element.style.height = `${Math.min(wanted, maxHeight)}px`;
    element.style.overflowY = wanted > maxHeight ? "auto" : "hidden";
  };
  // A wider or narrower window (a result chat, another zoom) wraps the same text into other lines.
  useEffect(() => {
    const element = area.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    let width = element.clientWidth;
    const observer = new ResizeObserver(() => {
      if (element.clientWidth === width) return;
      width = element.clientWidth;
      fit();
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  useImperativeHandle(ref, () => ({
    focus: () => area.current?.focus(),
    replace: (value) => {
      setText(value);
      area.current?.focus();
      requestAnimationFrame(fit);
    },
    insert: (value, spaced = false) => {
      const element = area.current;
      const start = element?.selectionStart ?? text.length;
      const end = element?.selectionEnd ?? text.length;
      setText((current) => {
        const before = current.slice(0, start);
        const gap = spaced && before !== "" && !before.endsWith(" ") ? " " : "";
        return before + gap + value + current.slice(end);
      });
      element?.focus();
      requestAnimationFrame(fit);
    },
  }));

  const ready = !disabled && (text.trim() !== "" || canSendEmpty);
  const send = () => {
    if (!ready) return;
    onSend(text.trim());
    setText("");
    if (area.current) area.current.style.height = "auto";
  };
  const paste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const image = pastedImage(event.clipboardData.items);
    if (!image) return;
    event.preventDefault();
    onPasteImage(image);
  };
  const keyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    onInteract();
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      send();
    }
  };

  return (
    <div className="chat-input-line">
      <textarea
        ref={area}
        className="chat-input"
        rows={1}
        maxLength={maxLength}
        value={text}
        placeholder={placeholder}
        disabled={disabled}
        onChange={(event) => {
          setText(event.target.value);
          fit();
        }}
        onKeyDown={keyDown}
        onPaste={paste}
        // The field takes the focus by itself whenever the chat shows; only the user's own click counts.
        onPointerDown={onInteract}
      />
      <button type="button" className="btn btn-primary chat-send" disabled={!ready} onClick={send}>
        {sendLabel}
      </button>
    </div>
  );
});
