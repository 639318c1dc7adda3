import { useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import type { ConnectionTestResult } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { AppInput } from "../../widgets/inputs";
import type { ConnectionEditor } from "./useConnectionEditor";

export function TestConnection({ editor, custom }: { editor: ConnectionEditor; custom: boolean }) {
  const { t } = useApp();
  const [testing, setTesting] = useState(false);
  const [result, setResult] = useState<ConnectionTestResult | null>(null);
  const [message, setMessage] = useState(() => t("placeholder.test_message"));
  const [seconds, setSeconds] = useState(0);
  useEffect(() => {
    if (!testing) return;
    setSeconds(0);
    const timer = setInterval(() => setSeconds((count) => count + 1), 1000);
    return () => clearInterval(timer);
  }, [testing]);
  const run = async () => {
    setTesting(true);
    setResult(null);
    try {
      setResult(await editor.onTestConnection(custom ? message || null : null));
    } finally {
      setTesting(false);
    }
  };
  return (
    <div className="connection-test">
      {custom && (
        <AppInput
          aria-label={t("placeholder.test_message")}
          placeholder={t("placeholder.test_message")}
          value={message}
          onChange={(event) => setMessage(event.target.value)}
        />
      )}
      <Button className="connection-test__button" busy={testing} onClick={() => void run()}>
        {testing
          ? `${t("label.testing_connection")}${seconds > 0 ? ` (${seconds}s)` : ""}`
          : t("label.test_connection")}
      </Button>
      {result && (
        <div
          className={`connection-test__result ty-small ${result.success ? "text-success" : "text-error"}`}
          role="status"
        >
          {result.success ? "✔ OK" : `\u2718 ${result.error}`}
          {result.success && result.response && (
            <pre className="connection-test__response">{result.response}</pre>
          )}
        </div>
      )}
    </div>
  );
}
