import { useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import type { ConnectionTokenStats } from "../../runtime/records";

export function TokenUsage({ connectionId }: { connectionId: string }) {
  const { t } = useApp();
  const [stats, setStats] = useState<ConnectionTokenStats | null>(null);
  useEffect(() => {
    let live = true;
    ipc.getConnectionTokenStats().then(
      (all) => live && setStats(all[connectionId] ?? null),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [connectionId]);
  const shown = stats && stats.total_tokens > 0;
  return (
    <div className="token-usage ty-small">
      {t("label.token_usage")}:{" "}
      {shown ? (
        <>
          {stats.total_prompt_tokens}+{stats.total_completion_tokens}={stats.total_tokens}{" "}
          {t("label.unit_tok")}{" "}
          <button
            type="button"
            className="link-btn"
            onClick={() => void ipc.resetConnectionTokenStats(connectionId).then(() => setStats(null))}
          >
            {t("label.token_reset")}
          </button>
        </>
      ) : (
        t("label.token_none")
      )}
    </div>
  );
}
