import { useEffect, useState } from "react";
import { useApp } from "../../../runtime/AppProvider";
import { ipc } from "../../../runtime/ipc";
import { errorText } from "../../../runtime/log";
import type { TemplateGalleryEntry } from "../../../runtime/records";
import { Button } from "../../../widgets";

/** The maker's template list; `onUse` gets the url of the entry chosen. */
export function Gallery({ onBack, onUse }: { onBack: () => void; onUse: (url: string) => void }) {
  const { t } = useApp();
  const [entries, setEntries] = useState<TemplateGalleryEntry[] | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    ipc
      .fetchTemplateGallery()
      .then((answer) => live && setEntries(answer))
      .catch((failure: unknown) => live && setError(errorText(failure)))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, []);

  return (
    <div className="capi-gallery">
      <div className="capi-gallery__header">
        <span className="ty-heading">{t("customApi.gallery")}</span>
        <Button variant="secondary" onClick={onBack}>
          {t("customApi.gallery.back")}
        </Button>
      </div>
      {loading && <p className="ty-small capi-muted">{t("customApi.gallery.loading")}</p>}
      {error && <p className="ty-small capi-error">{error}</p>}
      {entries?.length === 0 && <p className="ty-small capi-muted">{t("customApi.gallery.empty")}</p>}
      {entries?.map((entry) => (
        <div className="capi-gallery__card" key={entry.id || entry.url}>
          <div className="capi-row">
            <span className="ty-small capi-grow capi-gallery__name">{entry.name}</span>
            <span className="ty-micro capi-muted">
              {t("customApi.gallery.by")} {entry.author}
            </span>
            <Button onClick={() => onUse(entry.url)}>{t("customApi.gallery.use")}</Button>
          </div>
          <p className="ty-small capi-muted">{entry.description}</p>
          {entry.tags.length > 0 && (
            <div className="capi-tags">
              {entry.tags.map((tag) => (
                <span key={tag} className="capi-chip ty-micro">
                  {tag}
                </span>
              ))}
            </div>
          )}
        </div>
      ))}
    </div>
  );
}
