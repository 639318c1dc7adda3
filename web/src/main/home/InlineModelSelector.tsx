import { ChevronDown } from "lucide-react";
import { Fragment, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { windowEvents } from "../../runtime/bridge";
import { ipc } from "../../runtime/ipc";
import type { StoredConnection } from "../../runtime/records";
import { Text } from "../../widgets/Text";
import { Tooltip } from "../../widgets/Tooltip";
import { useOutsideClick } from "../../widgets/useOutsideClick";
import { useShell } from "../shared/shellContext";
import { candidatesFor, capabilityLabelKey, servedCapability } from "./promptRules";

/** Which connection serves what the prompt bar would send now; picking one makes it that capability's default. */
export function InlineModelSelector() {
  const { state, dispatch, t } = useApp();
  const { clipboardMode } = useShell();
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  useOutsideClick([trigger, list], () => setOpen(false), open);

  const capability = servedCapability(clipboardMode, state.clipboardPreview?.content_type);
  const candidates = candidatesFor(state.connections, capability, t("label.custom_api_cloud_local"));
  const currentId = state.activeDefaults[capability];
  const current = state.connections.findIndex((connection) => connection.connection_id === currentId);
  const currentConnection = current >= 0 ? state.connections[current] : undefined;

  const choose = async (connection: StoredConnection) => {
    setOpen(false);
    const before = state.settings;
    if (!before) return;
    const key = `default_${capability}_connection_id` as const;
    dispatch({
      type: "UPDATE_SETTINGS",
      payload: {
        ...before,
        routing_defaults: { ...before.routing_defaults, [key]: connection.connection_id },
      },
    });
    try {
      dispatch({
        type: "UPDATE_SETTINGS",
        payload: await ipc.setRoutingDefault(capability, connection.connection_id),
      });
    } catch {
      dispatch({ type: "UPDATE_SETTINGS", payload: before });
      windowEvents.raise("action-error", { message: t("error.settings_update_failed") });
    }
  };

  return (
    <div className="conn-selector" data-tour-id="connection-selector">
      <Tooltip content={currentConnection?.display_name ?? t("label.select_model")}>
        <button
          ref={trigger}
          type="button"
          className="conn-selector__trigger ty-micro"
          aria-haspopup="listbox"
          aria-expanded={open}
          aria-label={t("label.select_model")}
          onClick={() => setOpen((shown) => !shown)}
        >
          {current >= 0 ? current + 1 : "?"}
          <ChevronDown size={10} aria-hidden />
        </button>
      </Tooltip>
      {open && (
        <div ref={list} className="conn-selector__list" role="listbox">
          {candidates.length === 0 && (
            <Text as="p" variant="small" color="secondary" className="conn-selector__empty">
              {t("label.no_connections_for").replace("{cap}", t(capabilityLabelKey[capability]))}
            </Text>
          )}
          {candidates.map((candidate, index) => (
            <Fragment key={candidate.connection.connection_id}>
              {candidate.customApi && index > 0 && !candidates[index - 1]?.customApi && (
                <hr className="conn-selector__separator" />
              )}
              <button
                type="button"
                role="option"
                aria-selected={candidate.connection.connection_id === currentId}
                className={`conn-selector__option ty-small${
                  candidate.connection.connection_id === currentId ? " is-current" : ""
                }`}
                onClick={() => void choose(candidate.connection)}
              >
                <span className="conn-selector__number ty-micro">{candidate.number}</span>
                <span className="conn-selector__name">{candidate.name}</span>
              </button>
            </Fragment>
          ))}
        </div>
      )}
    </div>
  );
}
