import { ChevronDown, ChevronUp } from "lucide-react";
import { useApp } from "../runtime/AppProvider";
import { Button } from "./Button";
import { Tooltip } from "./Tooltip";

/** The up and down buttons that move a card within its list. */
export function CardMoveButtons({
  first,
  last,
  onMove,
}: {
  first: boolean;
  last: boolean;
  onMove: (offset: -1 | 1) => void;
}) {
  const { t } = useApp();
  return (
    <div className="card-moves">
      <Tooltip content={t("tooltip.move_up")}>
        <Button variant="move" aria-label={t("tooltip.move_up")} disabled={first} onClick={() => onMove(-1)}>
          <ChevronUp size={13} aria-hidden="true" />
        </Button>
      </Tooltip>
      <Tooltip content={t("tooltip.move_down")}>
        <Button variant="move" aria-label={t("tooltip.move_down")} disabled={last} onClick={() => onMove(1)}>
          <ChevronDown size={13} aria-hidden="true" />
        </Button>
      </Tooltip>
    </div>
  );
}

/** The bar under a card's header that opens and closes it; `block` is the card's class name. */
export function CardExpandBar({
  block,
  open,
  onToggle,
}: {
  block: string;
  open: boolean;
  onToggle: () => void;
}) {
  const { t } = useApp();
  return (
    <Tooltip content={t("tooltip.expand_action")} className="card-expand-wrap">
      <button
        type="button"
        className={`card-expand ${block}__expand`}
        aria-expanded={open}
        aria-label={t("tooltip.expand_action")}
        onClick={onToggle}
      >
        {open ? <ChevronUp size={12} aria-hidden="true" /> : <ChevronDown size={12} aria-hidden="true" />}
      </button>
    </Tooltip>
  );
}

/** The row of tabs inside an open editor card; each tab is labelled by its `tab.<key>` text. */
export function CardTabs<K extends string>({
  tabs,
  shown,
  onChange,
}: {
  tabs: readonly K[];
  shown: K;
  onChange: (key: K) => void;
}) {
  const { t } = useApp();
  return (
    <div className="editor-card__tabs" role="tablist">
      {tabs.map((key) => (
        <button
          key={key}
          type="button"
          role="tab"
          aria-selected={key === shown}
          className={`sub-tab ty-nav${key === shown ? " is-active" : ""}`}
          onClick={() => onChange(key)}
        >
          {t(`tab.${key}`)}
        </button>
      ))}
    </div>
  );
}
