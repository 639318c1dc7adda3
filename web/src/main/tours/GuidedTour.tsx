import type { TourProps } from "../shared/shellContext";
import { HelpTour } from "./HelpTour";
import { tours } from "./tourSteps";

/**
 * The tour of one kind, with the buttons that lead from one tour on to the next. Another kind starts afresh:
 * at its first step, with no tab of the tour before.
 */
export function GuidedTour({ kind, onEnd, onSwitch, onTab, onSubTab }: TourProps) {
  return (
    <HelpTour
      key={kind}
      steps={tours[kind]}
      onClose={onEnd}
      onTab={onTab}
      onSubTab={onSubTab}
      onContinueToSettings={kind === "panel" ? () => onSwitch("settings") : undefined}
      onStartTour={kind === "post-wizard" ? () => onSwitch("panel") : undefined}
    />
  );
}
