import type { ReactNode } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import type { ProviderPreset } from "../../runtime/records";

/** A text with one "{name}" place, which shows `link` there. */
function withLink(text: string, place: string, link: ReactNode): ReactNode {
  const [before, after] = text.split(place);
  if (after === undefined) return text;
  return (
    <>
      {before}
      {link}
      {after}
    </>
  );
}

function LinkButton({ url, children }: { url: string; children: ReactNode }) {
  return (
    <button
      type="button"
      className="link-btn"
      onClick={() => ipc.openUrl(url).catch((error) => logError("open_url", error))}
    >
      {children}
    </button>
  );
}

export function ApiKeyHelp({ preset }: { preset: ProviderPreset }) {
  const { t } = useApp();
  if (!preset.api_key_help_url) return null;
  return (
    <div className="api-key-help ty-small">
      <p>
        {withLink(
          t("hint.api_key_help"),
          "{url}",
          <LinkButton url={preset.api_key_help_url}>{preset.display_name}</LinkButton>,
        )}
      </p>
      <p>{t("hint.api_key_billing").replaceAll("{author}", t("app.author"))}</p>
      <p>
        {withLink(
          t("hint.api_key_multiplier"),
          "{terms_url}",
          <LinkButton url={t("about.terms_url")}>{t("label.terms_of_service")}</LinkButton>,
        )}
      </p>
    </div>
  );
}
