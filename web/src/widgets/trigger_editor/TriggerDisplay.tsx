import { useApp } from "../../runtime/AppProvider";
import { hotkeyParts, keyDisplayName, mouseTriggerBadges } from "./triggers";

export type BadgeSize = "large" | "small";

export function HotkeyBadge({ label, size = "small" }: { label: string; size?: BadgeSize }) {
  return <kbd className={`hotkey-badge hotkey-badge--${size} ty-mono`}>{label}</kbd>;
}

function Placeholder({ text }: { text: string }) {
  return <span className="trigger-placeholder ty-small">{text}</span>;
}

function Badges({ labels, size }: { labels: string[]; size: BadgeSize }) {
  return (
    <span className="hotkey-display">
      {labels.map((label, index) => (
        // A chord may repeat a key's label; its position is its identity.
        <HotkeyBadge key={`${index}-${label}`} label={label} size={size} />
      ))}
    </span>
  );
}

export interface HotkeyDisplayProps {
  hotkey: string | null | undefined;
  doubleTap?: boolean;
  placeholder?: string;
  size?: BadgeSize;
}

/** A hotkey's badges; a double tap shows the chord, a bold comma and its last key again. */
export function HotkeyDisplay({
  hotkey,
  doubleTap = false,
  placeholder = "",
  size = "small",
}: HotkeyDisplayProps) {
  const labels = hotkeyParts(hotkey).map(keyDisplayName);
  if (!doubleTap)
    return labels.length ? <Badges labels={labels} size={size} /> : <Placeholder text={placeholder} />;
  const last = labels[labels.length - 1] ?? "V";
  return (
    <span className="hotkey-display">
      {labels.length ? <Badges labels={labels} size={size} /> : <HotkeyBadge label="V" size={size} />}
      <b className="hotkey-display__comma">,</b>
      <HotkeyBadge label={last} size={size} />
    </span>
  );
}

export function MouseTriggerDisplay({
  trigger,
  placeholder = "",
  size = "small",
}: {
  trigger: string | null | undefined;
  placeholder?: string;
  size?: BadgeSize;
}) {
  const { t } = useApp();
  const labels = mouseTriggerBadges(trigger, t);
  return labels.length ? <Badges labels={labels} size={size} /> : <Placeholder text={placeholder} />;
}
