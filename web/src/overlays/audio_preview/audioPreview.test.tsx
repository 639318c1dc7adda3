import { act, fireEvent, render } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { AppProvider } from "../../runtime/AppProvider";
import { answerStart, type FakeShell, installFakeShell } from "../../test/fakeShell";
import { AudioPreviewPage } from "./AudioPreviewPage";
import { takeAudioType } from "./previewRules";

describe("a take's audio type", () => {
  it.each([
    ["pcm_24000", "take.mp3", "audio/wav"],
    ["wav_44100", "take", "audio/wav"],
    ["mp3_44100_128", "take.ogg", "audio/ogg"],
    ["mp3_44100_128", "take.WAV", "audio/wav"],
    ["mp3_44100_128", "take.mp3", "audio/mpeg"],
  ])("%s with %s plays as %s", (format, name, type) => expect(takeAudioType(format, name)).toBe(type));
});

describe("the audio preview", () => {
  let shell: FakeShell;
  const blobs: Blob[] = [];
  beforeEach(() => {
    shell = installFakeShell("audio-preview");
    answerStart(shell);
    shell.answer("read_audio_preview_file", ({ takeIndex }: Record<string, unknown>) => {
      if (takeIndex === 2) throw "gone";
      return "UklGRg==";
    });
    for (const command of ["audio_preview_apply_selection", "dismiss_audio_preview"])
      shell.answer(command, null);
    blobs.length = 0;
    URL.createObjectURL = vi.fn((blob: Blob) => {
      blobs.push(blob);
      return `blob:${blobs.length}`;
    });
    URL.revokeObjectURL = vi.fn();
  });

  const show = async () => {
    const view = render(
      <AppProvider hash="#audio-preview">
        <AudioPreviewPage />
      </AppProvider>,
    );
    await act(async () => {});
    const ready = vi.fn();
    window.shell.listen("overlay-ready", ready);
    await act(async () => {
      shell.fire("audio-preview-show", {
        session_id: 1,
        output_format: "pcm_24000",
        action_name: "Speak",
        takes: [1, 2, 3].map((index) => ({ index, file_name: `take_${index}.mp3` })),
      });
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    return { view, ready };
  };

  it("plays the takes that could be read, and deletes only those marked to skip", async () => {
    const { view, ready } = await show();
    expect(view.getByText("Speak")).toBeTruthy();
    expect(view.container.querySelectorAll("audio")).toHaveLength(2);
    expect(blobs.map((blob) => blob.type)).toEqual(["audio/wav", "audio/wav"]);
    expect(view.getByText("label.generating")).toBeTruthy();
    expect(ready).toHaveBeenCalledWith({ label: "audio-preview" });

    const toggles = view.getAllByRole("button", { pressed: true });
    fireEvent.click(toggles[0] as HTMLElement);
    fireEvent.click(toggles[2] as HTMLElement);
    expect(view.getAllByText("label.skip")).toHaveLength(2);
    fireEvent.click(view.getByText("label.done"));
    await act(async () => {});
    expect(shell.callsOf("audio_preview_apply_selection").map((call) => call.args)).toEqual([
      { discardIndices: [1, 3] },
    ]);
    expect(URL.revokeObjectURL).toHaveBeenCalledTimes(2);
  });

  it("closes without deleting anything, and keeps the regenerate button usable after a refusal", async () => {
    shell.refuse("audio_preview_regenerate_take", "busy");
    const { view } = await show();
    const regenerate = view.getByText("+ label.regenerate") as HTMLButtonElement;
    await act(async () => {
      fireEvent.click(regenerate);
    });
    expect(regenerate.disabled).toBe(false);
    await act(async () => shell.fire("audio-preview-error", { message: "quota exceeded" }));
    expect(view.getByRole("alert").textContent).toBe("quota exceeded");
    fireEvent.click(view.getByRole("button", { name: "label.close" }));
    await act(async () => {});
    expect(shell.callsOf("dismiss_audio_preview")).toHaveLength(1);
    expect(shell.callsOf("audio_preview_apply_selection")).toHaveLength(0);
  });
});
