import { useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import type { SettingsSchema } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { cardKind } from "../home/cardRules";
import { AudioOptionsForm } from "../shared/AudioOptionsForm";
import {
  type AudioChange,
  type AudioScope,
  type AudioWrite,
  changeWrites,
  fallbackModelSuggestions,
  isLocalOverride,
  scopeConnection,
  shownValues,
  toggleChange,
  withoutAudioOverride,
} from "../shared/AudioScopes";
import { ToggleRow, useSettingWriters } from "../shared/controls";
import { type SubTab, SubTabBar } from "../shared/SubTabBar";
import { useMicrophones } from "../speech/useMicrophones";
import { AudioRetryPhrases } from "./AudioRetryPhrases";
import "./audio.css";

/** Sends the writes of one change; an action's refusal goes to `onError`, a settings refusal is shown by the store. */
function useAudioWriter(onError?: (error: unknown) => void) {
  const { refreshData } = useApp();
  const { patch } = useSettingWriters();
  return async (writes: AudioWrite[]) => {
    for (const write of writes)
      if ("patch" in write) await patch(write.patch);
      else
        try {
          await ipc.updateAction(write.action);
          await refreshData();
        } catch (error) {
          onError?.(error);
        }
  };
}

/** The audio sub-tab: the global audio options, and what the chat, the prompt bar and each speech action set apart. */
export function AudioSwitcher({ settings }: { settings: SettingsSchema }) {
  const { state, t, refreshData } = useApp();
  const microphones = useMicrophones();
  const write = useAudioWriter();
  const { patch } = useSettingWriters();
  const [active, setActive] = useState("global");

  const speechActions = state.actions.filter((action) => cardKind(action) === "speech");
  const scopeOf = (key: string): AudioScope => {
    if (key === "chat" || key === "promptbar") return { kind: key };
    const action = speechActions.find((candidate) => `action:${candidate.id}` === key);
    return action ? { kind: "action", action } : { kind: "global" };
  };
  const scope = scopeOf(active);
  const shownKey = scope.kind === "action" ? active : scope.kind;
  const marker = (key: string) => (isLocalOverride(scopeOf(key), settings) ? " •" : "");
  const tabs: SubTab<string>[] = [
    { key: "global", labelKey: "label.audio_scope_global" },
    { key: "chat", labelKey: "label.audio_scope_chat", suffix: marker("chat") },
    { key: "promptbar", labelKey: "label.audio_scope_promptbar", suffix: marker("promptbar") },
    ...speechActions.map((action) => ({
      key: `action:${action.id}`,
      label: action.name,
      suffix: marker(`action:${action.id}`),
    })),
  ];

  const change = (values: AudioChange) => void write(changeWrites(scope, values, settings));
  const resetAll = async () => {
    await write([
      ...changeWrites({ kind: "chat" }, toggleChange(true, settings), settings),
      ...changeWrites({ kind: "promptbar" }, toggleChange(true, settings), settings),
    ]);
    let saved = 0;
    try {
      for (const action of speechActions)
        if (isLocalOverride({ kind: "action", action }, settings)) {
          await ipc.updateAction(withoutAudioOverride(action));
          saved++;
        }
    } catch (error) {
      logError("AudioSwitcher: Failed to reset per-action audio overrides", error);
    }
    if (saved > 0) await refreshData();
  };

  return (
    <div className="audio-switcher" data-tour-id="settings-audio">
      <SubTabBar tabs={tabs} activeTab={shownKey} onTabChange={setActive} horizontal />
      <AudioOptionsForm
        key={shownKey}
        config={shownValues(scope, settings)}
        onChange={change}
        micDevices={microphones}
        showGlobalToggle={scope.kind !== "global"}
        isLocalOverride={isLocalOverride(scope, settings)}
        onToggleGlobal={(toGlobal) => change(toggleChange(toGlobal, settings))}
        fallbackHelp={fallbackModelSuggestions(
          scopeConnection(scope, settings, state.connections),
          state.providers,
        )}
      >
        {scope.kind === "global" && (
          <>
            <AudioRetryPhrases />
            <ToggleRow
              label={t("label.stt_filter_cjk_hallucinations")}
              hint={t("tooltip.stt_filter_cjk_hallucinations")}
              checked={settings.audio.stt_filter_cjk_hallucinations ?? true}
              onChange={(on) =>
                void patch({ audio: { ...settings.audio, stt_filter_cjk_hallucinations: on } })
              }
            />
          </>
        )}
      </AudioOptionsForm>
      {scope.kind !== "global" && (
        <Button variant="secondary" className="audio-switcher__reset" onClick={() => void resetAll()}>
          {t("label.audio_reset_all_to_global")}
        </Button>
      )}
    </div>
  );
}
