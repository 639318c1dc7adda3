import { useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { Button } from "../../widgets/Button";
import { useOutsideClick } from "../../widgets/useOutsideClick";

interface FeedbackEntry {
  labelKey: string;
  subjectKey: string;
  emailKey: string;
  includeLog: boolean;
}

const entries: FeedbackEntry[] = [
  {
    labelKey: "feedback.bug_report",
    subjectKey: "feedback.subject_bug",
    emailKey: "feedback.email.bug",
    includeLog: true,
  },
  {
    labelKey: "feedback.feature_request",
    subjectKey: "feedback.subject_feature",
    emailKey: "feedback.email.feature",
    includeLog: false,
  },
  {
    labelKey: "feedback.other",
    subjectKey: "feedback.subject_other",
    emailKey: "feedback.email.other",
    includeLog: false,
  },
];

/** The mail that a feedback entry opens: its address and subject, and the program's version below the text. */
function feedbackMailto(entry: FeedbackEntry, t: (key: string) => string, userAgent: string): string {
  const body = `\n\n---\n${t("app.name")} v${t("app.version")} | ${userAgent}`;
  return `mailto:${t(entry.emailKey)}?subject=${encodeURIComponent(t(entry.subjectKey))}&body=${encodeURIComponent(body)}`;
}

export function FeedbackMenu({ showAlert }: { showAlert: (message: string) => void }) {
  const { t } = useApp();
  const [open, setOpen] = useState(false);
  const menu = useRef<HTMLDivElement>(null);
  useOutsideClick([menu], () => setOpen(false), open);

  const choose = async (entry: FeedbackEntry) => {
    setOpen(false);
    if (entry.includeLog)
      try {
        const log = await ipc.getRecentLog();
        if (log) {
          await ipc.writeClipboard(`${t("app.name")} log\n${t("feedback.log_privacy_notice")}\n\n${log}`);
          showAlert(t("feedback.log_copied"));
        }
      } catch {
        // The mail still opens without the log.
      }
    ipc.openUrl(feedbackMailto(entry, t, navigator.userAgent)).catch(() => {});
  };

  return (
    <div className="feedback-menu" ref={menu} data-tour-id="settings-feedback">
      <Button variant="secondary" aria-expanded={open} onClick={() => setOpen(!open)}>
        {t("feedback.button")}
      </Button>
      {open && (
        <div className="feedback-menu__list glass-pane floating-list" role="menu">
          {entries.map((entry) => (
            <button
              key={entry.labelKey}
              type="button"
              role="menuitem"
              className="feedback-menu__item ty-small"
              onClick={() => void choose(entry)}
            >
              {t(entry.labelKey)}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
