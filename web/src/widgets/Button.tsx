import type { ComponentProps } from "react";

export type ButtonVariant =
  | "primary"
  | "secondary"
  | "danger"
  | "close"
  | "bar"
  | "icon"
  | "mic"
  | "segment"
  | "move"
  | "roCtrl"
  | "clipboard"
  | "clipboardToggle"
  | "actionClipboard"
  | "chatSend"
  | "chatAction";

const variants: Record<ButtonVariant, { className: string; compact: boolean; activeClass?: string }> = {
  primary: { className: "", compact: false },
  secondary: { className: "secondary", compact: false },
  danger: { className: "btn-danger", compact: false },
  close: { className: "btn-close", compact: true },
  bar: { className: "btn-bar", compact: true, activeClass: "active-toggle" },
  icon: { className: "btn-icon", compact: true, activeClass: "btn-icon--active" },
  mic: { className: "prompt-mic-btn", compact: true },
  segment: { className: "mode-toggle__segment", compact: true, activeClass: "mode-toggle__segment--active" },
  move: { className: "conn-move-btn", compact: true },
  roCtrl: { className: "ro-ctrl-btn", compact: true },
  clipboard: { className: "prompt-clipboard-btn", compact: true },
  clipboardToggle: { className: "prompt-clipboard-toggle", compact: true, activeClass: "active" },
  actionClipboard: { className: "action-clipboard-btn", compact: true },
  chatSend: { className: "chat-send-btn", compact: true },
  chatAction: { className: "chat-action-btn", compact: true },
};

export interface ButtonProps extends ComponentProps<"button"> {
  variant?: ButtonVariant;
  active?: boolean;
  /** A running operation: the button shows a spinner and takes no clicks. */
  busy?: boolean;
}

function buttonClass(variant: ButtonVariant, active = false, extra?: string): string {
  const look = variants[variant];
  const classes = [look.compact ? "ty-btn-compact" : "ty-btn"];
  if (look.className) classes.push(look.className);
  if (active && look.activeClass) classes.push(look.activeClass);
  if (extra) classes.push(extra);
  return classes.join(" ");
}

export function Button({
  variant = "primary",
  active = false,
  busy = false,
  className,
  children,
  ...rest
}: ButtonProps) {
  const toggles = variants[variant].activeClass !== undefined;
  return (
    <button
      type="button"
      {...rest}
      className={buttonClass(
        variant,
        active ?? false,
        busy ? `${className ?? ""} is-busy`.trim() : className,
      )}
      disabled={rest.disabled || busy}
      aria-busy={busy || undefined}
      aria-pressed={toggles ? active : rest["aria-pressed"]}
    >
      {busy && <span className="btn-spinner" aria-hidden="true" />}
      {children}
    </button>
  );
}
