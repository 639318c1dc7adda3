import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { Button, Modal } from "../../widgets";
import { aboutLinks, openAboutAddress } from "./dataAbout";

/** The product's name and version, with the legal pages and the open-source licences. */
export function AboutDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { t } = useApp();
  const footer = (
    <div className="about-dialog__footer">
      <p className="ty-small">{t("app.copyright")}</p>
      <nav className="about-dialog__links">
        {aboutLinks.map(([label, address]) => (
          <button
            key={label}
            type="button"
            className="link-button"
            onClick={() => openAboutAddress(t(address))}
          >
            {t(label)}
          </button>
        ))}
      </nav>
      <Button variant="secondary" onClick={onClose}>
        {t("label.close")}
      </Button>
    </div>
  );
  return (
    <Modal open={open} variant="about" onClose={onClose} draggable scrollable={false} footer={footer}>
      <header className="about-dialog__header">
        <h2 className="ty-title">{t("app.name")}</h2>
        <p className="ty-small">
          {t("about.version_label")} {t("app.version")}
        </p>
      </header>
      <button type="button" className="link-button" onClick={() => ipc.openLicensesPage().catch(() => {})}>
        {t("about.open_source_licenses")}
      </button>
    </Modal>
  );
}
