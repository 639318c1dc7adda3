import { type CSSProperties, type ReactNode, type RefObject, useEffect, useId, useRef } from "react";
import { createPortal } from "react-dom";
import { logError } from "../runtime/log";
import { currentWindow } from "../runtime/shell";

export type ModalVariant = "default" | "about" | "wizard" | "config_conflict" | "update";

const variants: Record<
  ModalVariant,
  { order: number; blur: number; darkness: number; content: string; maxWidth?: number }
> = {
  default: { order: 50, blur: 2, darkness: 0.5, content: "modal-content glass-pane", maxWidth: 400 },
  about: { order: 200, blur: 6, darkness: 0.7, content: "about-dialog__content", maxWidth: 520 },
  wizard: { order: 50, blur: 2, darkness: 0.5, content: "wizard-shell-content" },
  update: { order: 1000, blur: 4, darkness: 0.6, content: "modal-content glass-pane", maxWidth: 380 },
  config_conflict: {
    order: 2000,
    blur: 6,
    darkness: 0.8,
    content: "modal-content glass-pane",
    maxWidth: 460,
  },
};

export interface ModalProps {
  open: boolean;
  variant?: ModalVariant;
  onClose?: () => void;
  closeOnEscape?: boolean;
  title?: ReactNode;
  maxWidth?: number | string;
  className?: string;
  children?: ReactNode;
  footer?: ReactNode;
  scrollable?: boolean;
  initialFocus?: RefObject<HTMLElement | null>;
  /** The backdrop moves the window, for dialogs that fill a frameless window. */
  draggable?: boolean;
}

const focusable = 'button, [href], input, select, textarea, [tabindex]:not([tabindex="-1"])';

export function Modal(props: ModalProps) {
  if (!props.open) return null;
  return createPortal(<OpenModal {...props} />, document.body);
}

function OpenModal({
  variant = "default",
  onClose,
  closeOnEscape = true,
  title,
  maxWidth,
  className,
  children,
  footer,
  scrollable = true,
  initialFocus,
  draggable = false,
}: ModalProps) {
  const look = variants[variant];
  const content = useRef<HTMLDivElement>(null);
  const titleId = useId();

  // Focus moves in on opening and back to where it was on closing.
  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    (initialFocus?.current ?? content.current)?.focus();
    return () => previous?.focus();
  }, [initialFocus]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && onClose && closeOnEscape) {
        event.stopPropagation();
        event.preventDefault();
        onClose();
      } else if (event.key === "Tab" && content.current) {
        // Keyboard focus stays inside the dialog.
        const items = [...content.current.querySelectorAll<HTMLElement>(focusable)].filter(
          (e) => !e.hasAttribute("disabled"),
        );
        const first = items[0];
        const last = items[items.length - 1];
        if (!first || !last) return;
        if (event.shiftKey && document.activeElement === first) {
          event.preventDefault();
          last.focus();
        } else if (!event.shiftKey && document.activeElement === last) {
          event.preventDefault();
          first.focus();
        }
      }
    };
    document.addEventListener("keydown", onKey, true);
    return () => document.removeEventListener("keydown", onKey, true);
  }, [onClose, closeOnEscape]);

  const backdropStyle: CSSProperties = {
    zIndex: look.order,
    backdropFilter: `blur(${look.blur}px)`,
    background: `rgba(0, 0, 0, ${look.darkness})`,
  };
  const width = maxWidth ?? look.maxWidth;
  const contentStyle: CSSProperties = {
    maxWidth: width ?? "none",
    overflowY: scrollable ? "auto" : "hidden",
  };

  return (
    // biome-ignore lint/a11y/noStaticElementInteractions lint/a11y/useKeyWithClickEvents: a click beside the dialog closes it, as Escape does from the keyboard
    <div
      className="modal-backdrop"
      style={backdropStyle}
      onMouseDown={(event) => {
        if (draggable && event.target === event.currentTarget && event.button === 0)
          currentWindow()
            .startDragging()
            .catch((error) => logError("Modal: startDragging", error));
      }}
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose?.();
      }}
    >
      <div
        ref={content}
        role="dialog"
        aria-modal="true"
        aria-labelledby={title ? titleId : undefined}
        tabIndex={-1}
        className={`${look.content}${className ? ` ${className}` : ""}`}
        style={contentStyle}
      >
        {title && (
          <h3 id={titleId} className="modal-title ty-heading">
            {title}
          </h3>
        )}
        {children}
        {footer && <div className="modal-footer">{footer}</div>}
      </div>
    </div>
  );
}
