import type { CSSProperties, ElementType, ReactNode } from "react";

export type TextVariant =
  | "icon-lg"
  | "title"
  | "icon-sm"
  | "heading"
  | "body"
  | "body-sm"
  | "brand"
  | "small"
  | "nav"
  | "micro"
  | "chip"
  | "mono";
export type TextColor = "primary" | "secondary" | "muted" | "danger" | "warning" | "success" | "accent";
export type TextGradient = "title" | "accent" | "recording";

const variantDefaults: Record<TextVariant, { weight: number; color: TextColor }> = {
  "icon-lg": { weight: 700, color: "primary" },
  title: { weight: 600, color: "primary" },
  "icon-sm": { weight: 400, color: "primary" },
  heading: { weight: 600, color: "primary" },
  body: { weight: 500, color: "primary" },
  "body-sm": { weight: 500, color: "primary" },
  brand: { weight: 600, color: "primary" },
  small: { weight: 400, color: "secondary" },
  nav: { weight: 600, color: "secondary" },
  micro: { weight: 500, color: "primary" },
  chip: { weight: 600, color: "secondary" },
  mono: { weight: 400, color: "primary" },
};

const colors: Record<TextColor, string> = {
  primary: "var(--text-primary)",
  secondary: "var(--text-secondary)",
  muted: "var(--text-tertiary)",
  danger: "var(--color-danger)",
  warning: "var(--color-warning)",
  success: "var(--color-success)",
  accent: "var(--accent-primary)",
};

const gradients: Record<TextGradient, string> = {
  title: "var(--gradient-text-title)",
  accent: "var(--gradient-text-accent)",
  recording: "linear-gradient(135deg, var(--rec-anim-color) 0%, var(--accent-primary) 100%)",
};

export interface TextProps {
  variant?: TextVariant;
  as?: ElementType;
  weight?: number;
  color?: TextColor;
  gradient?: TextGradient;
  transform?: "uppercase";
  italic?: boolean;
  opacity?: number;
  className?: string;
  style?: CSSProperties;
  id?: string;
  title?: string;
  children?: ReactNode;
}

/** The class and style of a text: only what differs from the variant's own look is written out. */
export function textLook(props: TextProps): { className: string; style: CSSProperties } {
  const variant = props.variant ?? "body";
  const defaults = variantDefaults[variant];
  const classes = [`ty-${variant}`];
  const style: CSSProperties = {};
  if (props.weight !== undefined && props.weight !== defaults.weight) style.fontWeight = props.weight;
  if (props.color !== undefined && props.color !== defaults.color) style.color = colors[props.color];
  if (props.gradient) {
    classes.push("ty-gradient");
    if (props.gradient === "recording") classes.push("rec-anim");
    style.backgroundImage = gradients[props.gradient];
  }
  if (props.transform === "uppercase") classes.push("ty-uppercase");
  if (props.italic) style.fontStyle = "italic";
  if (props.opacity !== undefined) style.opacity = props.opacity;
  if (props.className) classes.push(props.className);
  return { className: classes.join(" "), style: { ...style, ...props.style } };
}

export function Text(props: TextProps) {
  const Element = props.as ?? "span";
  const { className, style } = textLook(props);
  return (
    <Element className={className} style={style} id={props.id} title={props.title}>
      {props.children}
    </Element>
  );
}
