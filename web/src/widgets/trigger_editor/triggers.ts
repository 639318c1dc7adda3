/** Hotkey and mouse-trigger strings: their canonical form, their comparison and how they read on a badge. */

const modifierOrder = ["<cmd>", "<ctrl>", "<alt>", "<shift>"];
const mouseModifierOrder = ["ctrl", "alt", "shift"];

/** Modifiers first, once each, in their fixed order; then the other parts as given. Empty gives null. */
export function canonicalHotkey(hotkey: string | null | undefined): string | null {
  const parts = (hotkey ?? "")
    .split("+")
    .map((part) => part.trim())
    .filter(Boolean);
  if (parts.length === 0) return null;
  const modifiers = modifierOrder.filter((modifier) => parts.includes(modifier));
  const others = parts.filter((part) => !modifierOrder.includes(part));
  return [...modifiers, ...others].join("+");
}

export function canonicalMouseTrigger(trigger: string | null | undefined): string | null {
  const parts = (trigger ?? "")
    .split("+")
    .map((part) => part.trim())
    .filter(Boolean);
  if (parts.length === 0) return null;
  const modifiers = mouseModifierOrder.filter((modifier) => parts.includes(modifier));
  const others = parts.filter((part) => !mouseModifierOrder.includes(part));
  return [...modifiers, ...others].join("+");
}

export function hotkeysEqual(a: string | null | undefined, b: string | null | undefined): boolean {
  const left = canonicalHotkey(a);
  return left !== null && left === canonicalHotkey(b);
}

export function mouseTriggersEqual(a: string | null | undefined, b: string | null | undefined): boolean {
  const left = canonicalMouseTrigger(a);
  return left !== null && left === canonicalMouseTrigger(b);
}

const systemShortcuts = new Set([
  "<ctrl>+c",
  "<ctrl>+v",
  "<ctrl>+x",
  "<ctrl>+z",
  "<ctrl>+a",
  "<ctrl>+s",
  "<alt>+<f4>",
  "<alt>+<tab>",
  "<cmd>+l",
  "<cmd>+e",
  "<cmd>+r",
  "<cmd>+d",
]);

/** A shortcut that other programs commonly use: it may still be bound, with a warning. */
export function isSystemShortcut(hotkey: string | null): boolean {
  return hotkey !== null && systemShortcuts.has(hotkey.toLowerCase());
}

const displayNames: Record<string, string> = {
  ctrl: "Ctrl",
  ctrl_l: "Ctrl",
  ctrl_r: "Ctrl",
  alt: "Alt",
  alt_l: "Alt",
  alt_r: "Alt",
  alt_gr: "AltGr",
  shift: "Shift",
  shift_l: "Shift",
  shift_r: "Shift",
  win: "Win",
  cmd: "Win",
  cmd_l: "Win",
  cmd_r: "Win",
  super: "Win",
  space: "Space",
  tab: "Tab",
  esc: "Esc",
  enter: "Enter",
  backspace: "Bksp",
  delete: "Del",
  up: "↑",
  down: "↓",
  left: "←",
  right: "→",
  home: "Home",
  end: "End",
  page_up: "PgUp",
  page_down: "PgDn",
  insert: "Ins",
};

/** How one token of a hotkey reads on its badge. */
export function keyDisplayName(token: string): string {
  const bare = token.replace(/^<|>$/g, "");
  const known = displayNames[bare.toLowerCase()];
  if (known) return known;
  if (bare.length === 1 || /^f\d+$/i.test(bare)) return bare.toUpperCase();
  return bare.charAt(0).toUpperCase() + bare.slice(1);
}

export function hotkeyParts(hotkey: string | null | undefined): string[] {
  return (hotkey ?? "")
    .split("+")
    .map((part) => part.trim())
    .filter(Boolean);
}

export type MouseButton = "left" | "middle" | "x1" | "x2";

const mouseButtonKeys: Record<MouseButton, string> = {
  left: "label.mouse_left",
  middle: "label.mouse_middle",
  x1: "label.mouse_back",
  x2: "label.mouse_forward",
};

/** The badges of a mouse trigger: its modifiers by their key names, then its button. */
export function mouseTriggerBadges(trigger: string | null | undefined, t: (key: string) => string): string[] {
  return hotkeyParts(trigger).map((part) =>
    part in mouseButtonKeys ? t(mouseButtonKeys[part as MouseButton]) : keyDisplayName(part),
  );
}

/** The button of a pointer event's number; the right one (and anything else) is never a trigger. */
export function mouseButtonOf(button: number): MouseButton | null {
  return ({ 0: "left", 1: "middle", 3: "x1", 4: "x2" } as const)[button as 0 | 1 | 3 | 4] ?? null;
}

const namedCodes: Record<string, string> = {
  Space: "<space>",
  Tab: "<tab>",
  Escape: "<esc>",
  Enter: "<enter>",
  NumpadEnter: "<enter>",
  Backspace: "<backspace>",
  Delete: "<delete>",
  ArrowUp: "<up>",
  ArrowDown: "<down>",
  ArrowLeft: "<left>",
  ArrowRight: "<right>",
  Home: "<home>",
  End: "<end>",
  PageUp: "<page_up>",
  PageDown: "<page_down>",
  Insert: "<insert>",
};

const modifierKeys: Record<string, string> = {
  Control: "<ctrl>",
  Alt: "<alt>",
  Shift: "<shift>",
  Meta: "<cmd>",
  OS: "<cmd>",
};

/** The token of a pressed key, read from its physical position where it has one; null for keys we skip. */
export function keyToken(key: string, code: string): string | null {
  const modifier = modifierKeys[key];
  if (modifier) return modifier;
  const letter = /^Key([A-Z])$/.exec(code)?.[1];
  if (letter) return letter.toLowerCase();
  const digit = /^(?:Digit|Numpad)(\d)$/.exec(code)?.[1];
  if (digit) return digit;
  const fn = /^F(\d{1,2})$/.exec(code)?.[1];
  if (fn) return `<f${fn}>`;
  const named = namedCodes[code];
  if (named) return named;
  if ([...key].length === 1) return key.toLowerCase();
  return null;
}

/** The recorded chord: the held modifiers in their order, then the other keys as they were first pressed. */
export function chordOf(pressed: string[]): string {
  const modifiers = modifierOrder.filter((modifier) => pressed.includes(modifier));
  return [...modifiers, ...pressed.filter((token) => !modifierOrder.includes(token))].join("+");
}
