import { useApp } from "../../../runtime/AppProvider";
import type { CustomApiStepDebug } from "../../../runtime/records";

/** What a test run of the step gave. */
export function StepResult({ result }: { result: CustomApiStepDebug }) {
  const { t } = useApp();
  if (result.skipped)
    return (
      <div className="capi-result">
        <span className="capi-badge">{t("customApi.debug.skipped")}</span>
      </div>
    );
  return (
    <div className="capi-result" data-testid="capi-result">
      <div className="capi-result__line ty-micro">
        <span className={result.error ? "capi-badge capi-badge--error" : "capi-badge capi-badge--ok"}>
          {t(result.error ? "customApi.debug.error" : "customApi.debug.ok")}
        </span>
        {result.response_status !== null && (
          <span>
            {t("customApi.debug.responseStatus")}: {result.response_status}
          </span>
        )}
        <span>{result.duration_ms}ms</span>
        {result.loop_iterations !== null && (
          <span>
            {t("customApi.debug.loopIterations")}: {result.loop_iterations}
          </span>
        )}
      </div>
      {result.error && <pre className="capi-pre capi-pre--error">{result.error}</pre>}
      {result.response_body_preview && (
        <details className="capi-preview">
          <summary className="ty-micro">{t("customApi.debug.bodyPreview")}</summary>
          <pre className="capi-pre">{result.response_body_preview}</pre>
        </details>
      )}
      {result.extracted_variables.length > 0 && (
        <div className="capi-extracted">
          <div className="ty-micro">{t("customApi.debug.extracted")}</div>
          {result.extracted_variables.map((variable, at) => (
            <div key={at} className="ty-mono capi-extracted__line">
              {variable.key} = {variable.value}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
