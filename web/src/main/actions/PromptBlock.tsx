import { useEffect, useState } from "react";
import { usePromptLibraryPicker } from "../../overlays/prompt_library/usePromptLibraryPicker";
import { useApp } from "../../runtime/AppProvider";
import { FormField } from "../../widgets/FormField";
import { TextArea } from "../../widgets/inputs";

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
  useEffect(() => setText(value), [value]);
  const { link, library } = usePromptLibraryPicker((chosen) => {
    setText(chosen);
    onSave(chosen);
  });
  return (
    <div className="prompt-field" data-tour-id={tourId}>
      <FormField
        labelVariant="small"
        layout="wide"
        gap={4}
        label={`${label}:`}
        className="prompt-field__label"
      >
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
      </FormField>
      <div className="prompt-field__under">
        {link}
        <span className="ty-micro prompt-field__hint">{t("hint.shift_enter_newline")}</span>
      </div>
      {library}
    </div>
  );
}
