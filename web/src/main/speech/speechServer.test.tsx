import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { AppProvider } from "../../runtime/AppProvider";
import { answerStart, type FakeShell, installFakeShell } from "../../test/fakeShell";
import { SpeechServerPanel } from "./SpeechServerPanel";
import { formatModelSize } from "./whisperRules";

describe("the local speech server panel", () => {
  let shell: FakeShell;
  let finishDownload: () => void;
  beforeEach(() => {
    shell = installFakeShell();
    answerStart(shell);
    shell.answer("whisper_get_status", { installed: false, downloading: false, server_running: false });
    shell.answer("whisper_detect_gpu", { gpu_name: null, recommended_variant: "open_blas" });
    shell.answer(
      "whisper_download_model",
      () =>
        new Promise<null>((resolve) => {
          finishDownload = () => resolve(null);
        }),
    );
    shell.answer("whisper_install_complete", { connection_id: "local-stt" });
    shell.answer("set_routing_default", {});
  });

  const mount = async (onInstallComplete = vi.fn()) => {
    render(
      <AppProvider hash="">
        <SpeechServerPanel onInstallComplete={onInstallComplete} />
      </AppProvider>,
    );
    await screen.findByText("whisper.install_button");
    await waitFor(() => expect(shell.callsOf("whisper_detect_gpu")).toHaveLength(1));
    return onInstallComplete;
  };
  const download = async (progress: number) => {
    await act(async () => {
      fireEvent.click(screen.getByText("whisper.install_button"));
    });
    await act(async () =>
      shell.fire("whisper-download-progress", {
        downloaded_bytes: progress,
        total_bytes: 1_000_000_000,
        model_variant: "large_v3",
      }),
    );
  };

  it("shows the download, installs the recommended server, and makes it the default when asked", async () => {
    const done = await mount();
    await download(250_000_000);
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("25");
    expect(screen.getByText(/25% \(250 MB \/ 1\.0 GB\)/)).toBeTruthy();
    await act(async () => finishDownload());
    expect(await screen.findByText("whisper.install_success")).toBeTruthy();
    expect(shell.callsOf("whisper_install_complete").map((call) => call.args)).toEqual([
      { serverVariant: "open_blas" },
    ]);
    fireEvent.click(screen.getByText("whisper.set_default_stt_yes"));
    await waitFor(() => expect(done).toHaveBeenCalled());
    expect(shell.callsOf("set_routing_default").map((call) => call.args)).toEqual([
      { capability: "stt", connectionId: "local-stt" },
    ]);
  });

  it("shows the failure of an install that the main window completed while the panel waited", async () => {
    await mount();
    await download(900_000_000);
    shell.refuse("whisper_install_complete", "The local speech server did not start");
    // The model is in place: the window's store takes the pending variant and completes the install.
    await act(async () =>
      shell.fire("whisper-status", { installed: true, downloading: false, server_running: false }),
    );
    expect(shell.callsOf("whisper_install_complete")).toHaveLength(1);
    await act(async () => finishDownload());
    expect((await screen.findByRole("alert")).textContent).toBe("The local speech server did not start");
    expect(screen.queryByText("whisper.install_success")).toBeNull();
  });

  it("writes model sizes in megabytes below a gigabyte", () => {
    expect([488_000_000, 1_530_000_000, 3_095_000_000].map(formatModelSize)).toEqual([
      "488 MB",
      "1.5 GB",
      "3.1 GB",
    ]);
  });
});
