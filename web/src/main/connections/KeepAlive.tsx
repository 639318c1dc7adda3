import { useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import { Button } from "../../widgets/Button";
import { FormField } from "../../widgets/FormField";
import { NumberInput } from "../../widgets/NumberInput";
import type { ConnectionEditor } from "./useConnectionEditor";

export function KeepAlive({ editor }: { editor: ConnectionEditor }) {
  const { t } = useApp();
  const { form } = editor;
  const [feedback, setFeedback] = useState<"success" | "error" | null>(null);
  const minutes = form.keep_alive_minutes ?? 0;
  const unload = () =>
    ipc.unloadOllamaModel(form.connection_id as string).then(
      () => setFeedback("success"),
      (error) => {
        logError("Failed to unload model", error);
        setFeedback("error");
      },
    );
  useEffect(() => {
    if (!feedback) return;
    const timer = setTimeout(() => setFeedback(null), 3000);
    return () => clearTimeout(timer);
  }, [feedback]);
  return (
    <FormField label={t("label.keep_alive_minutes")} labelVariant="small" layout="wide" gap={4}>
      <div className="keep-alive">
        <NumberInput
          min={0}
          max={1440}
          empty={0}
          width="xs"
          aria-label={t("label.keep_alive_minutes")}
          value={minutes}
          onValue={(value) => editor.setForm({ ...editor.latest(), keep_alive_minutes: value ?? 0 })}
          onBlur={() => void editor.saveForm()}
        />
        <span className="ty-small">
          {t(minutes === 0 ? "label.keep_alive_infinite" : "label.keep_alive_unit")}
        </span>
        {editor.editing && form.connection_id && (
          <Button variant="secondary" onClick={() => void unload()}>
            {t("button.unload_model")}
          </Button>
        )}
        {feedback && (
          <span
            className={`ty-small ${feedback === "success" ? "text-success" : "text-error"}`}
            role="status"
          >
            {t(feedback === "success" ? "toast.model_unloaded" : "toast.unload_model_failed")}
          </span>
        )}
      </div>
      <p className="ty-small form-note">{t("hint.keep_alive_minutes")}</p>
    </FormField>
  );
}
