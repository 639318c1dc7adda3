import { Play } from "lucide-react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import type { QuickPrompt, QuickPromptAction } from "../../runtime/records";
import { Tooltip } from "../../widgets/Tooltip";
import { useShell } from "../shared/shellContext";
import { audioModeOf, quickPromptMode, quickPromptsFor } from "./promptRules";
import { useRuns } from "./useRuns";

const tooltipOf: Record<QuickPromptAction, string> = {
  execute_paste: "tooltip.execute_paste",
  execute_copy: "tooltip.execute_clipboard",
  fill: "tooltip.quick_prompt_fill",
};

/** The quick prompts that fit what the clipboard holds. */
export function QuickPromptRow({ canRunText, canRunAudio }: { canRunText: boolean; canRunAudio: boolean }) {
  const { state } = useApp();
  const { setPromptText } = useShell();
  const { runQuickPrompt, guarded } = useRuns();
  const prompts = quickPromptsFor(state.quickPrompts, state.clipboardPreview?.content_type);

  const run = (prompt: QuickPrompt, action: QuickPromptAction) => {
    const mode = quickPromptMode(action);
    if (!mode) return setPromptText(prompt.prompt_text);
    if (prompt.for_content_type !== "audio")
      return void runQuickPrompt(prompt.prompt_text, prompt.label, mode);
    void guarded(mode === "paste", "Audio quick prompt execution failed", () =>
      ipc.executeAudioQuickPrompt(audioModeOf(prompt), prompt.label, mode),
    );
  };

  return (
    <div className="quick-prompts" data-tour-id="quick-prompts">
      {prompts.map((prompt) => (
        <QuickPromptButton
          key={prompt.id}
          prompt={prompt}
          canRun={prompt.for_content_type === "audio" ? canRunAudio : canRunText}
          onRun={(action) => run(prompt, action)}
        />
      ))}
    </div>
  );
}

/** One quick prompt: its label part runs the left action, its small play part the right one. */
function QuickPromptButton({
  prompt,
  canRun,
  onRun,
}: {
  prompt: QuickPrompt;
  canRun: boolean;
  onRun: (action: QuickPromptAction) => void;
}) {
  const { t } = useApp();
  const off = (action: QuickPromptAction) => action !== "fill" && !canRun;
  return (
    <div className="quick-prompt">
      <Tooltip content={t(tooltipOf[prompt.left_action])}>
        <button
          type="button"
          className="quick-prompt__label ty-small"
          disabled={off(prompt.left_action)}
          onClick={() => onRun(prompt.left_action)}
        >
          {prompt.label}
        </button>
      </Tooltip>
      <Tooltip content={t(tooltipOf[prompt.right_action])}>
        <button
          type="button"
          className="quick-prompt__play"
          aria-label={`${prompt.label}: ${t(tooltipOf[prompt.right_action])}`}
          disabled={off(prompt.right_action)}
          onClick={() => onRun(prompt.right_action)}
        >
          <Play size={11} aria-hidden />
        </button>
      </Tooltip>
    </div>
  );
}
