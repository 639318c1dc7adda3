import { Paperclip, X } from "lucide-react";
import { useState } from "react";
import type { ChatAttachment } from "../../runtime/records";

type Translate = (key: string) => string;

const imageSource = (data: string) => (data.startsWith("data:") ? data : `data:image/png;base64,${data}`);

/** The paper clip and its menu: a file from the disk, or whatever the clipboard holds. */
export function AttachmentMenu({
  t,
  onOpen,
  onPickFiles,
  onClipboard,
}: {
  t: Translate;
  onOpen: () => void;
  onPickFiles: () => void;
  onClipboard: () => void;
}) {
  const [open, setOpen] = useState(false);
  const choose = (action: () => void) => () => {
    setOpen(false);
    action();
  };
  return (
    <div className="chat-attach-holder">
      <button
        type="button"
        className="chat-icon-button"
        title={t("chat.attach")}
        aria-label={t("chat.attach")}
        aria-expanded={open}
        onClick={() => {
          onOpen();
          setOpen((shown) => !shown);
        }}
      >
        <Paperclip size={16} aria-hidden="true" />
      </button>
      {open && (
        <div className="chat-attach-menu" role="menu" onMouseLeave={() => setOpen(false)}>
          <button type="button" role="menuitem" onClick={choose(onPickFiles)}>
            {t("chat.attach_file")}
          </button>
          <button type="button" role="menuitem" onClick={choose(onClipboard)}>
            {t("chat.attach_clipboard")}
          </button>
          <p className="chat-attach-hint">{t("chat.drag_drop_hint")}</p>
        </div>
      )}
    </div>
  );
}

/** What the next message takes along, one card each. */
export function AttachmentBar({
  attachments,
  t,
  onRemove,
}: {
  attachments: ChatAttachment[];
  t: Translate;
  onRemove: (index: number) => void;
}) {
  if (attachments.length === 0) return null;
  return (
    <ul className="chat-pending" aria-label={t("chat.attach")}>
      {attachments.map((attachment, index) => (
        <li key={index} className="chat-pending-card">
          {attachment.attachment_type === "image" && attachment.image_base64 && (
            <img className="chat-pending-thumb" src={imageSource(attachment.image_base64)} alt="" />
          )}
          <span className="chat-pending-text">
            <span className="chat-pending-name" title={attachment.display_name}>
              {attachment.display_name}
            </span>
            <span className="chat-pending-type">{attachment.attachment_type.toUpperCase()}</span>
          </span>
          <button
            type="button"
            className="chat-pending-remove"
            aria-label={`${t("label.delete")}: ${attachment.display_name}`}
            onClick={() => onRemove(index)}
          >
            <X size={12} aria-hidden="true" />
          </button>
        </li>
      ))}
    </ul>
  );
}
