import { forwardRef, type KeyboardEvent, useImperativeHandle, useRef, useState } from "react";

export interface ChatInputHandle {
  focus(): void;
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
  }
>(function ChatInput({ disabled, canSendEmpty, placeholder, sendLabel, onSend, onInteract }, ref) {
  const [text, setText] = useState("");
  const area = useRef<HTMLTextAreaElement>(null);
  const fit = () => {
    const element = area.current;
    if (!element) return;
    element.style.height = "auto";
    element.style.height = `${Math.min(element.scrollHeight, maxHeight)}px`;
  };
  useImperativeHandle(ref, () => ({
    focus: () => area.current?.focus(),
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
        onFocus={onInteract}
      />
      <button type="button" className="btn btn-primary chat-send" disabled={!ready} onClick={send}>
        {sendLabel}
      </button>
    </div>
  );
});
