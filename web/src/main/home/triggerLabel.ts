/** A stored key chord or mouse trigger as the card shows it: "<ctrl>+<shift>+k" reads "Ctrl+Shift+K". */
export function triggerLabel(trigger: string): string {
  return trigger
    .split("+")
    .map((part) => part.replace(/^<(.*)>$/, "$1"))
    .filter(Boolean)
    .map((part) => (part.length === 1 ? part.toUpperCase() : part[0]?.toUpperCase() + part.slice(1)))
    .join("+");
}
