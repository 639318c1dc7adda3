import { Files, Music } from "lucide-react";
import { type MouseEvent, useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import { currentWindow } from "../../runtime/shell";
import { Text } from "../../widgets/Text";
import { Tooltip } from "../../widgets/Tooltip";

const copiedMs = 1500;
const countFrom = 400;

/** What the clipboard holds; a click on a text copies it back whole. Files dropped on the window land here. */
export function ClipboardPreview() {
  const { state, t } = useApp();
  const preview = state.clipboardPreview;
  const [copied, setCopied] = useState(false);
  const [dropHint, setDropHint] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  useEffect(() => {
    let stop: (() => void) | undefined;
    let gone = false;
    currentWindow()
      .onFileDrop((event) => {
        if (event.type === "leave") return setDropHint(false);
        setDropHint(event.type === "enter" && event.paths.length > 0);
        if (event.type === "drop" && event.paths.length > 0)
          ipc
            .writeClipboardFiles(event.paths)
            .catch((error) => logError("Failed to write dropped files to clipboard", error));
      })
      .then(
        (unlisten) => {
          if (gone) unlisten();
          else stop = unlisten;
        },
        () => {},
      );
    return () => {
      gone = true;
      stop?.();
    };
  }, []);

  const copyBack = (event: MouseEvent<HTMLButtonElement>) => {
    if (!preview) return;
    const box = event.currentTarget;
    const rect = box.getBoundingClientRect();
    const x = event.clientX - rect.left;
    // The scrollbar and the right sixth of the box leave the clipboard alone.
    if (x > box.clientWidth || x > (rect.width * 5) / 6) return;
    ipc.writeClipboard(preview.full_text || preview.preview).then(
      () => {
        setCopied(true);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopied(false), copiedMs);
      },
      (error) => logError("Failed to copy to clipboard", error),
    );
  };

  let body: React.ReactNode;
  if (!preview) body = <div className="clip-preview__box clip-preview__box--empty" />;
  else if (preview.content_type === "image")
    body = (
      <div className="clip-preview__box clip-preview__media">
        <img src={preview.preview} alt="" className="clip-preview__thumb" />
        <Text variant="small" color="secondary">
          {t("label.clipboard_image")}
        </Text>
      </div>
    );
  else if (preview.content_type === "files" || preview.content_type === "audio")
    body = (
      <div className="clip-preview__box clip-preview__media">
        {preview.content_type === "audio" ? <Music size={16} aria-hidden /> : <Files size={16} aria-hidden />}
        <Text variant="small" color="secondary">
          {t(preview.content_type === "audio" ? "label.clipboard_audio" : "label.clipboard_files")}
        </Text>
        <Text variant="small" className="clip-preview__text">
          {preview.preview}
        </Text>
      </div>
    );
  else
    body = (
      <Tooltip content={t("label.click_to_copy")} className="clip-preview__anchor">
        <button type="button" className="clip-preview__box clip-preview__button ty-small" onClick={copyBack}>
          <span className="clip-preview__text">{preview.preview}</span>
          {copied ? (
            <span className="clip-preview__note clip-preview__note--done">{t("label.clipboard_copied")}</span>
          ) : (
            preview.char_count > countFrom && (
              <span className="clip-preview__note">
                {preview.char_count.toLocaleString()} {t("label.characters")}
              </span>
            )
          )}
        </button>
      </Tooltip>
    );

  return (
    <section className="clip-preview" data-tour-id="clipboard-preview">
      {body}
      {dropHint && (
        <div className="clip-preview__drop" role="status">
          <Text variant="small">{t("label.drop_files_here")}</Text>
        </div>
      )}
    </section>
  );
}
