import { useApp } from "../../runtime/AppProvider";
import type { SttLanguage } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { CompactSelect } from "../../widgets/inputs";

/** Offers the system's language, or another, before the welcome. */
export function LanguageOffer({
  languages,
  osLanguage,
  switching,
  onChoose,
  onDecline,
}: {
  languages: SttLanguage[];
  osLanguage: SttLanguage | null;
  switching: boolean;
  onChoose: (code: string) => void;
  onDecline: () => void;
}) {
  const { t } = useApp();
  const others = languages.filter((language) => language.code !== "en" && language.code !== osLanguage?.code);
  return (
    <div className="wizard-step">
      <h2 className="ty-title wizard-title">{t("wizard.title")}</h2>
      {osLanguage && (
        <>
          <p className="ty-body">{t("wizard.lang_prompt").replaceAll("{language}", osLanguage.name)}</p>
          <Button disabled={switching} onClick={() => onChoose(osLanguage.code)}>
            {switching ? "..." : t("wizard.lang_yes").replaceAll("{language}", osLanguage.name)}
          </Button>
        </>
      )}
      <CompactSelect
        aria-label={t("wizard.lang_other")}
        disabled={switching}
        value=""
        onChange={(event) => event.target.value && onChoose(event.target.value)}
      >
        <option value="" disabled>
          {t("wizard.lang_other")}
        </option>
        {others.map((language) => (
          <option key={language.code} value={language.code}>
            {language.name}
          </option>
        ))}
      </CompactSelect>
      <Button variant="secondary" disabled={switching} onClick={onDecline}>
        {t("wizard.lang_no")}
      </Button>
    </div>
  );
}
