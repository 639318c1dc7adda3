import { useEffect, useRef } from "react";
import { events } from "../../runtime/bridge";
import { ownsRegexAssistant } from "./regexTemplates";

/** Takes the regex assistant's applied suggestion, while `active`, when this editor opened the assistant. */
export function useAppliedRegex(
  owner: string,
  active: boolean,
  onApply: (pattern: string, replacement: string) => void,
) {
  const apply = useRef(onApply);
  apply.current = onApply;
  useEffect(() => {
    if (!active) return;
    let stop: (() => void) | undefined;
    let gone = false;
    void events
      .listen("chat-apply-regex", (payload) => {
        if (ownsRegexAssistant(owner) && payload)
          apply.current(String(payload.pattern ?? ""), String(payload.replacement ?? ""));
      })
      .then((unlisten) => {
        if (gone) unlisten();
        else stop = unlisten;
      });
    return () => {
      gone = true;
      stop?.();
    };
  }, [owner, active]);
}
