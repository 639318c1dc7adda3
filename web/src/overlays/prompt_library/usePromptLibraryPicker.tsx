import { type ReactNode, useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { PromptLibraryPanel } from "./PromptLibraryPanel";

/**
 * The prompt-library link of a prompt field and the library that it opens under the field: a picked prompt
 * is handed to `onPick` and the library closes.
 */
export function usePromptLibraryPicker(onPick: (text: string) => void): {
  link: ReactNode;
  library: ReactNode;
} {
  const { t } = useApp();
  const [open, setOpen] = useState(false);
  const place = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (open) place.current?.scrollIntoView?.({ behavior: "smooth", block: "nearest" });
  }, [open]);
  return {
    link: (
      <button type="button" className="link-btn ty-small" aria-expanded={open} onClick={() => setOpen(!open)}>
        {t("label.prompt_library")}
      </button>
    ),
    library: (
      <div ref={place}>
        <PromptLibraryPanel
          variant="inline"
          isOpen={open}
          onClose={() => setOpen(false)}
          onSelect={(chosen) => {
            setOpen(false);
            onPick(chosen);
          }}
        />
      </div>
    ),
  };
}
