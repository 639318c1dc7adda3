import { useApp } from "../../runtime/AppProvider";
import { Button } from "../../widgets/Button";
import { FormField } from "../../widgets/FormField";
import { ChoiceSelect, type ChoiceSelectProps } from "../../widgets/inputs";
import { ToggleSwitch } from "../../widgets/ToggleSwitch";
import { useSpeechServer } from "./useSpeechServer";
import { formatModelSize, percentOf, serverVariants, serverVersion, whisperModels } from "./whisperRules";
import "./speech.css";

type Server = ReturnType<typeof useSpeechServer>;

/** Installs, runs and removes the speech recogniser that runs on this computer. */
export function SpeechServerPanel({
  compact = false,
  onInstallComplete,
}: {
  compact?: boolean;
  onInstallComplete?: () => void;
}) {
  const { t } = useApp();
  const server = useSpeechServer(onInstallComplete);
  const { phase } = server;
  return (
    <section className={`speech-server glass-pane${compact ? " speech-server--compact" : ""}`}>
      {!compact && (
        <header className="speech-server__head">
          <h3 className="ty-heading">{t("whisper.title")}</h3>
          <p className="ty-small form-note">{t("whisper.subtitle")}</p>
        </header>
      )}
      {server.error && (
        <p className="ty-small speech-server__error" role="alert">
          {server.error}
        </p>
      )}
      {phase === "not_installed" && (
        <>
          <Choices server={server} />
          <Sources />
          <Button onClick={() => void server.install()}>{t("whisper.install_button")}</Button>
        </>
      )}
      {phase === "downloading" && <Download server={server} />}
      {phase === "installing" && (
        <>
          <div className="speech-server__bar is-indeterminate" aria-hidden>
            <span />
          </div>
          <p className="ty-small">{t("whisper.installing_wait")}</p>
        </>
      )}
      {phase === "just_installed" && (
        <>
          <p className="ty-body text-success">{t("whisper.install_success")}</p>
          <p className="ty-small">{t("whisper.set_default_stt")}</p>
          <div className="speech-server__buttons">
            <Button onClick={() => void server.answerDefault(true)}>
              {t("whisper.set_default_stt_yes")}
            </Button>
            <Button variant="secondary" onClick={() => void server.answerDefault(false)}>
              {t("whisper.set_default_stt_skip")}
            </Button>
          </div>
        </>
      )}
      {phase === "installed" && <Installed server={server} />}
    </section>
  );
}

function Choices({ server }: { server: Server }) {
  const { t } = useApp();
  const recommended = server.gpu?.recommended_variant;
  return (
    <>
      <Choice
        label={t("whisper.model_label")}
        value={server.model}
        onChange={server.setModel}
        options={whisperModels.map((model) => ({
          value: model.value,
          label: t(model.labelKey),
        }))}
      />
      {server.model !== "large_v3" && (
        <p className="ty-small speech-server__warning">{t("whisper.quality_warning")}</p>
      )}
      <Choice
        label={t("whisper.variant_label")}
        value={server.variant}
        onChange={server.setVariant}
        options={serverVariants.map((variant) => ({
          value: variant.value,
          label: `${t(variant.labelKey)}${variant.value === recommended ? ` ${t("whisper.variant_recommended")}` : ""}`,
        }))}
      />
      {server.gpu && (
        <p className="ty-micro form-note">
          {server.gpu.gpu_name
            ? t("whisper.gpu_detected").replaceAll("{gpu_name}", server.gpu.gpu_name)
            : t("whisper.gpu_not_detected")}
        </p>
      )}
    </>
  );
}

function Choice<V extends string>(props: ChoiceSelectProps<V>) {
  return (
    <FormField label={props.label} labelVariant="small" layout="vertical" gap={4}>
      <ChoiceSelect {...props} />
    </FormField>
  );
}

function Sources() {
  const { t } = useApp();
  return (
    <div className="speech-server__sources ty-micro">
      <p>{t("whisper.source_model")}</p>
      <p>
        {t("whisper.source_server")} — {t("whisper.server_version").replaceAll("{version}", serverVersion)}
      </p>
      <p>{t("whisper.license")}</p>
      <p className="form-note">{t("whisper.disclaimer")}</p>
    </div>
  );
}

function Download({ server }: { server: Server }) {
  const { t } = useApp();
  const { downloaded, total } = server.progress;
  const percent = percentOf(downloaded, total);
  return (
    <>
      <div
        className="speech-server__bar"
        role="progressbar"
        aria-valuenow={percent}
        aria-valuemin={0}
        aria-valuemax={100}
      >
        <span style={{ width: `${percent}%` }} />
      </div>
      <p className="ty-small">
        {t("whisper.downloading")} {percent}% ({formatModelSize(downloaded)} / {formatModelSize(total)})
      </p>
      <Button variant="secondary" onClick={() => void server.cancelDownload()}>
        {t("whisper.cancel_download")}
      </Button>
    </>
  );
}

function Installed({ server }: { server: Server }) {
  const { state, t, updateSetting } = useApp();
  const { status } = server;
  const modelLabel = whisperModels.find((model) => model.value === server.model)?.labelKey;
  const variantLabel = serverVariants.find((variant) => variant.value === status?.server_variant)?.labelKey;
  const autoStart = state.settings?.whisper_auto_start ?? true;
  return (
    <>
      <p className="ty-body">
        {t("whisper.installed")}: {modelLabel ? t(modelLabel) : ""}
      </p>
      <div className="speech-server__row">
        <span className="ty-small">
          {status?.server_running
            ? `${t("whisper.server_running")} ${status.server_port ?? ""}`
            : t("whisper.server_stopped")}
        </span>
        <Button
          variant={status?.server_running ? "secondary" : "primary"}
          onClick={() => void server.toggleServer()}
        >
          {t(status?.server_running ? "whisper.stop_server" : "whisper.start_server")}
        </Button>
      </div>
      <div className="speech-server__row">
        <span className="ty-small">{t("whisper.auto_start")}</span>
        <ToggleSwitch
          label={t("whisper.auto_start")}
          checked={autoStart}
          onChange={(on) => void updateSetting({ whisper_auto_start: on }).catch(() => {})}
        />
      </div>
      {status?.model_verified === true && <p className="ty-micro text-success">{t("whisper.verified")}</p>}
      {status?.model_verified === false && (
        <p className="ty-micro speech-server__error">{t("whisper.verify_failed")}</p>
      )}
      <div className="speech-server__sources ty-micro">
        <p>
          {t("whisper.source_model")} — {t("whisper.source_server")}
        </p>
        <p>
          {t("whisper.server_version").replaceAll("{version}", serverVersion)}
          {variantLabel ? ` — ${t(variantLabel)}` : ""} — {t("whisper.license")}
        </p>
      </div>
      {server.switching ? (
        <>
          <Choices server={server} />
          <div className="speech-server__buttons">
            <Button onClick={() => void server.switchModel()}>{t("whisper.switch_model")}</Button>
            <Button variant="secondary" onClick={() => server.setSwitching(false)}>
              {t("whisper.cancel_download")}
            </Button>
          </div>
        </>
      ) : (
        <div className="speech-server__buttons">
          <Button variant="secondary" onClick={() => server.setSwitching(true)}>
            {t("whisper.switch_model")}
          </Button>
          <Button variant="secondary" onClick={() => void server.repair()}>
            {t("whisper.repair_connection")}
          </Button>
          <Button variant="danger" onClick={() => void server.uninstall()}>
            {t("whisper.uninstall_button")}
          </Button>
        </div>
      )}
    </>
  );
}
