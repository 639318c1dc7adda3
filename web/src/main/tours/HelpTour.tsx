import { useCallback, useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { logError } from "../../runtime/log";
import { currentWindow } from "../../runtime/shell";
import { Button } from "../../widgets/Button";
import "./tours.css";
import type { SettingsTab } from "../shared/shellContext";
import { cardStyle, mostDots, nextSectionStep, spotlightMargin, type TargetRect } from "./tourRules";
import type { TourStep } from "./tourSteps";

/** How many more display frames a step waits for its target to be drawn before it shows in the middle. */
const targetWaitFrames = 60;

export interface HelpTourProps {
  steps: TourStep[];
  onClose: () => void;
  onTab: (tab: SettingsTab) => void;
  onSubTab: (subTab: string) => void;
  onContinueToSettings?: () => void;
  onStartTour?: () => void;
}

/** Walks through the window's parts one card at a time, lighting each part up. */
export function HelpTour({
  steps,
  onClose,
  onTab,
  onSubTab,
  onContinueToSettings,
  onStartTour,
}: HelpTourProps) {
  const { t } = useApp();
  const [index, setIndex] = useState(0);
  const [rect, setRect] = useState<TargetRect | null>(null);
  const [windowHeight, setWindowHeight] = useState(window.innerHeight);
  const applied = useRef<{ tab?: string; subTab?: string }>({});
  const target = useRef<Element | null>(null);

  const step = steps[index];
  const last = index === steps.length - 1;
  const next = useCallback(() => (last ? onClose() : setIndex((at) => at + 1)), [last, onClose]);
  const back = useCallback(() => setIndex((at) => Math.max(0, at - 1)), []);

  useEffect(() => {
    if (!step) return;
    let switched = false;
    if (step.tab && step.tab !== applied.current.tab) {
      applied.current.tab = step.tab;
      onTab(step.tab);
      switched = true;
    }
    if (step.subTab && step.subTab !== applied.current.subTab) {
      applied.current.subTab = step.subTab;
      onSubTab(step.subTab);
      switched = true;
    }
    target.current = null;
    setRect(null);
    if (!step.targetId) return;
    const selector = `[data-tour-id="${step.targetId}"]`;
    let frame = 0;
    let request = 0;
    // Once found, the spotlight follows its target while the views around it settle.
    const follow = () => {
      const element = target.current;
      if (!element) return;
      const now = measure(element);
      setRect((before) => (before && sameRect(before, now) ? before : now));
      request = requestAnimationFrame(follow);
    };
    const look = () => {
      const element = document.querySelector(selector);
      if (!element) {
        if (frame++ < targetWaitFrames) request = requestAnimationFrame(look);
        return;
      }
      const box = element.getBoundingClientRect();
      if (switched || box.top > window.innerHeight / 2 || box.bottom < 0)
        element.scrollIntoView({ block: "start" });
      target.current = element;
      follow();
    };
    request = requestAnimationFrame(look);
    return () => cancelAnimationFrame(request);
  }, [step, onTab, onSubTab]);

  useEffect(() => {
    const onResize = () => setWindowHeight(window.innerHeight);
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const action = { Escape: onClose, ArrowRight: next, Enter: next, ArrowLeft: back }[event.key];
      if (!action) return;
      event.preventDefault();
      event.stopPropagation();
      action();
    };
    document.addEventListener("keydown", onKey, true);
    return () => document.removeEventListener("keydown", onKey, true);
  }, [onClose, next, back]);

  if (!step) return null;
  const skipTo = nextSectionStep(steps, index);
  const skipLabel = skipTo === null ? undefined : steps[skipTo]?.sectionLabel;
  const lit = rect !== null;
  const position = lit ? cardStyle(step.placement, rect, windowHeight) : undefined;

  const onBackdrop = (event: React.MouseEvent) => {
    if (event.target !== event.currentTarget || event.button !== 0) return;
    currentWindow()
      .startDragging()
      .catch((error) => logError("Tour: startDragging", error));
  };

  return (
    // biome-ignore lint/a11y/noStaticElementInteractions lint/a11y/useKeyWithClickEvents: a click beside the card ends the tour, as Escape does
    <div
      className={`tour-backdrop${lit ? "" : " tour-backdrop--dim"}`}
      onMouseDown={onBackdrop}
      onClick={(event) => event.target === event.currentTarget && onClose()}
    >
      {rect && (
        <div
          className="tour-spotlight"
          data-tour-lit={step.targetId}
          style={{
            top: rect.top - spotlightMargin,
            left: rect.left - spotlightMargin,
            width: rect.width + 2 * spotlightMargin,
            height: rect.height + 2 * spotlightMargin,
          }}
        />
      )}
      <section
        className={`tour-card${lit ? "" : " tour-card--center"}`}
        style={position}
        role="dialog"
        aria-modal="true"
        aria-label={t(step.titleKey)}
      >
        <button type="button" className="tour-card__close" aria-label={t("label.close")} onClick={onClose}>
          ✕
        </button>
        <h3 className="ty-heading tour-card__title">{t(step.titleKey)}</h3>
        <p className="ty-body-sm tour-card__body">{t(step.bodyKey)}</p>
        <div className="tour-card__foot">
          {steps.length <= mostDots ? (
            <div className="tour-dots" aria-hidden="true">
              {steps.map((shown, at) => (
                <i
                  key={shown.titleKey}
                  className={at === index ? "is-active" : at < index ? "is-visited" : undefined}
                />
              ))}
            </div>
          ) : (
            <span className="ty-small tour-counter">
              {t("tour.step_counter")
                .replace("{current}", String(index + 1))
                .replace("{total}", String(steps.length))}
            </span>
          )}
          <div className="tour-card__buttons">
            {index > 0 && (
              <Button variant="secondary" onClick={back}>
                {t("tour.back")}
              </Button>
            )}
            {skipTo !== null && skipLabel && (
              <Button variant="secondary" onClick={() => setIndex(skipTo)}>
                {t("tour.skip_section").replace("{section}", t(skipLabel))}
              </Button>
            )}
            {onContinueToSettings && (
              <Button variant="secondary" onClick={onContinueToSettings}>
                {t("tour.continue_to_settings")}
              </Button>
            )}
            {onStartTour && <Button onClick={onStartTour}>{t("tour.start_tour")}</Button>}
            {!last && <Button onClick={next}>{t("tour.next")}</Button>}
            {last && !onContinueToSettings && <Button onClick={next}>{t("tour.finish")}</Button>}
          </div>
        </div>
      </section>
    </div>
  );
}

function measure(element: Element): TargetRect {
  const box = element.getBoundingClientRect();
  return { top: box.top, left: box.left, width: box.width, height: box.height };
}

function sameRect(a: TargetRect, b: TargetRect): boolean {
  return a.top === b.top && a.left === b.left && a.width === b.width && a.height === b.height;
}
