import { useApp } from "../../../runtime/AppProvider";
import type { StoredConnection } from "../../../runtime/records";
import { Question } from "./WizardQuestion";
import { labelOf, overlays, results, timings, wizardTypes } from "./wizardChoices";
import { summaryText, type WizardState } from "./wizardFlow";

/** Everything answered, and the connection an AI action will use. */
export function SummaryStep({
  state,
  llmConnections,
}: {
  state: WizardState;
  llmConnections: StoredConnection[];
}) {
  const { t, state: store } = useApp();
  const yesNo = (on: boolean) => t(on ? "aw.summary_yes" : "aw.summary_no");
  const chained = store.actions.find((action) => action.id === state.chainedActionId);
  const typeKey = wizardTypes.find((entry) => entry.type === state.type)?.key ?? "ai";
  const rows: [string, string][] = [
    ["aw.summary_type", t(`aw.type_${typeKey}_title`)],
    ["aw.summary_name", state.name || "—"],
    ...(state.type !== "local_transform"
      ? [["aw.summary_prompt", summaryText(state)] as [string, string]]
      : []),
    ["aw.summary_hidden", yesNo(state.hidden)],
    ["aw.summary_result", t(labelOf(results, state.executionMode))],
    ["aw.summary_timing", t(labelOf(timings, state.pasteTiming))],
    ["aw.summary_auto_copy", yesNo(state.autoCopyBefore)],
    ["aw.summary_auto_enter", yesNo(state.autoEnter)],
    ["aw.summary_overlay", t(labelOf(overlays, state.overlayMode))],
    ["aw.summary_chain", state.chainedActionId ? (chained?.name ?? "—") : t("aw.summary_chain_none")],
  ];
  return (
    <Question title={t("aw.summary_title")} intro={t("aw.summary_intro")}>
      <table className="aw-summary ty-small">
        <tbody>
          {rows.map(([key, value]) => (
            <tr key={key}>
              <th scope="row">{t(key)}</th>
              <td>{value}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {state.type === "ai_transform" && (
        <div className="aw-provider">
          <div className="ty-small">
            <strong>{t("aw.summary_provider")}</strong>
          </div>
          <p className="ty-micro aw-hint">{t("aw.summary_provider_hint")}</p>
          {llmConnections.length === 0 ? (
            <p className="ty-small">{t("aw.summary_provider_none")}</p>
          ) : (
            <ul className="aw-provider__list ty-small">
              {llmConnections.map((connection) => (
                <li key={connection.connection_id}>
                  {connection.display_name}
                  {connection.connection_id === store.activeDefaults.llm &&
                    ` ${t("aw.summary_provider_default")}`}
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </Question>
  );
}
