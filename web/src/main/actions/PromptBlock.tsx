import { useEffect, useRef, useState } from "react";
import { PromptLibraryPanel } from "../../overlays/prompt_library/PromptLibraryPanel";
import { useApp } from "../../runtime/AppProvider";
import { TextArea } from "../../widgets/inputs";
import { Field } from "./Field";

/** A prompt (or fixed text) saved when the field is left, with the prompt library to pick one from. */
export function PromptBlock({
  label,
  value,
  placeholder,
  rows = 2,
  onSave,
  tourId,
}: {
  label: string;
  value: string;
  placeholder?: string;
  rows?: number;
  onSave: (text: string) => void;
  tourId?: string;
}) {
  const { t } = useApp();
  const [text, setText] = useState(value);
  const [libraryOpen, setLibraryOpen] = useState(false);
  const library = useRef<HTMLDivElement>(null);
  useEffect(() => setText(value), [value]);
  useEffect(() => {
    if (libraryOpen) library.current?.scrollIntoView?.({ behavior: "smooth", block: "nearest" });
  }, [libraryOpen]);
  return (
    <div className="prompt-field" data-tour-id={tourId}>
      <Field label={`${label}:`} className="prompt-field__label">
        {(id) => (
          <TextArea
            id={id}
            rows={rows}
            value={text}
            placeholder={placeholder}
            onChange={(event) => setText(event.target.value)}
            onBlur={() => text !== value && onSave(text)}
          />
        )}
      </Field>
      <div className="prompt-field__under">
        <button type="button" className="link-btn ty-small" onClick={() => setLibraryOpen(!libraryOpen)}>
          {t("label.prompt_library")}
        </button>
        <span className="ty-micro prompt-field__hint">{t("hint.shift_enter_newline")}</span>
      </div>
      <div ref={library}>
        <PromptLibraryPanel
          variant="inline"
          isOpen={libraryOpen}
          onClose={() => setLibraryOpen(false)}
          onSelect={(chosen) => {
            setLibraryOpen(false);
            setText(chosen);
            onSave(chosen);
          }}
        />
      </div>
    </div>
  );
}
