import { useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { logError } from "../../runtime/log";
import type { PhraseEntry } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { AppInput } from "../../widgets/inputs";
import { Tooltip } from "../../widgets/Tooltip";

export interface PhraseCommands {
  add: (phrase: string) => Promise<unknown>;
  remove: (phrase: string) => Promise<unknown>;
}

/**
 * Replaces a phrase: the old one goes, the new one comes. Where the new one is refused, the old one is put
 * back, so that a refused edit loses nothing.
 */
export async function replacePhrase(commands: PhraseCommands, old: string, next: string): Promise<void> {
  await commands.remove(old);
  try {
    await commands.add(next);
  } catch (error) {
    await commands.add(old).catch(() => {});
    throw error;
  }
}

/** A list of phrases that the user keeps: each can be edited in place or deleted, and new ones added. */
export function PhraseListEditor({
  phrases,
  noun,
  emptyKey,
  placeholderKey,
  caseInsensitive = false,
  commands,
}: {
  phrases: PhraseEntry[];
  /** "retry" or "strip", for the log. */
  noun: string;
  emptyKey: string;
  placeholderKey: string;
  /** Whether an edit that only changes capitals counts as no change. */
  caseInsensitive?: boolean;
  commands: PhraseCommands;
}) {
  const { t, refreshData } = useApp();
  const [editing, setEditing] = useState<string | null>(null);
  const [draft, setDraft] = useState("");
  const [added, setAdded] = useState("");

  const attempt = async (what: string, run: () => Promise<unknown>) => {
    try {
      await run();
      await refreshData();
      return true;
    } catch (error) {
      logError(`Failed to ${what} ${noun} phrase`, error);
      return false;
    }
  };
  const commit = async (old: string) => {
    const next = draft.trim();
    const same = caseInsensitive ? next.toLowerCase() === old.toLowerCase() : next === old;
    if (next && !same) await attempt("edit", () => replacePhrase(commands, old, next));
    setEditing(null);
  };
  const add = async () => {
    const phrase = added.trim();
    if (!phrase) return;
    if (await attempt("add", () => commands.add(phrase))) setAdded("");
  };

  return (
    <div className="phrase-list">
      {phrases.length === 0 ? (
        <p className="ty-small form-note">{t(emptyKey)}</p>
      ) : (
        <ul className="phrase-list__items">
          {phrases.map(({ phrase }) => (
            <li key={phrase} className="phrase-list__item">
              {editing === phrase ? (
                <AppInput
                  autoFocus
                  aria-label={t("label.edit")}
                  value={draft}
                  onChange={(event) => setDraft(event.target.value)}
                  onBlur={() => setEditing(null)}
                  onKeyDown={(event) => {
                    if (event.key === "Escape") setEditing(null);
                    if (event.key === "Enter") void commit(phrase);
                  }}
                />
              ) : (
                <Tooltip content={t("label.edit")}>
                  <button
                    type="button"
                    className="phrase-list__text ty-small"
                    onClick={() => {
                      setDraft(phrase);
                      setEditing(phrase);
                    }}
                  >
                    {phrase}
                  </button>
                </Tooltip>
              )}
              <Tooltip content={t("label.delete")}>
                <Button
                  variant="close"
                  aria-label={t("label.delete")}
                  onClick={() => void attempt("remove", () => commands.remove(phrase))}
                >
                  ×
                </Button>
              </Tooltip>
            </li>
          ))}
        </ul>
      )}
      <div className="phrase-list__add">
        <AppInput
          aria-label={t(placeholderKey)}
          placeholder={t(placeholderKey)}
          // As wide as its example, so that the button moves under it rather than cut the example off.
          size={t(placeholderKey).length}
          value={added}
          onChange={(event) => setAdded(event.target.value)}
          onKeyDown={(event) => event.key === "Enter" && void add()}
        />
        <Button variant="secondary" onClick={() => void add()}>
          {t("label.add_new")}
        </Button>
      </div>
    </div>
  );
}
