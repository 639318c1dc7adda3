import { Star } from "lucide-react";
import { useEffect, useRef } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import { Button } from "../../widgets/Button";
import { type DefaultsGroup, defaultsGroups } from "./wizardFlow";

/** Lets the user pick the default where several connections can do one thing. */
export function DefaultsStep({ onDone }: { onDone: () => void }) {
  const { state, t, refreshData } = useApp();
  const groups = defaultsGroups(state.connections);
  const entered = useRef(false);

  const makeDefault = async (connectionId: string, capability: DefaultsGroup) => {
    const connection = state.connections.find((candidate) => candidate.connection_id === connectionId);
    if (!connection || connection.default_for.includes(capability)) return;
    try {
      await ipc.updateConnection(connectionId, {
        ...connection,
        default_for: [...connection.default_for, capability],
      });
      await refreshData();
    } catch (error) {
      logError("[Wizard] Failed to set default", error);
    }
  };

  // The local speech recogniser becomes the speech default when nothing else is.
  useEffect(() => {
    if (entered.current) return;
    entered.current = true;
    if (groups.stt.some((connection) => connection.default_for.includes("stt"))) return;
    const local = groups.stt.find((connection) => connection.display_name === "Local Whisper STT");
    if (local) void makeDefault(local.connection_id, "stt");
  });

  const sections: { capability: DefaultsGroup; key: string }[] = [
    { capability: "llm", key: "wizard.defaults_llm" },
    { capability: "vision", key: "wizard.defaults_vision" },
    { capability: "stt", key: "wizard.defaults_stt" },
  ];
  return (
    <div className="wizard-step">
      <h3 className="ty-heading">{t("wizard.defaults_title")}</h3>
      <p className="ty-small">{t("wizard.defaults_subtitle")}</p>
      {sections
        .filter(({ capability }) => groups[capability].length > 1)
        .map(({ capability, key }) => (
          <section key={capability} className="wizard-group">
            <h4 className="ty-small wizard-group__title">{t(key)}</h4>
            {groups[capability].map((connection) => {
              const isDefault = connection.default_for.includes(capability);
              return (
                <button
                  key={connection.connection_id}
                  type="button"
                  className="defaults-row ty-small"
                  aria-pressed={isDefault}
                  onClick={() => void makeDefault(connection.connection_id, capability)}
                >
                  <Star size={13} fill={isDefault ? "currentColor" : "none"} aria-hidden="true" />
                  {connection.display_name}
                </button>
              );
            })}
          </section>
        ))}
      <p className="ty-small form-note">{t("wizard.defaults_hint")}</p>
      <div className="wizard-buttons">
        <Button onClick={onDone}>{t("wizard.defaults_done")}</Button>
      </div>
    </div>
  );
}
