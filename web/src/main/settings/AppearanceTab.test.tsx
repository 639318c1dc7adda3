import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { AppProvider, useApp } from "../../runtime/AppProvider";
import type { SettingsSchema } from "../../runtime/records";
import { answerStart, type FakeShell, installFakeShell } from "../../test/fakeShell";
import { AppearanceTab } from "./AppearanceTab";
import {
  applyToAllPatch,
  colorToPosition,
  lookOf,
  parsedHex,
  positionToColor,
  resetPatch,
  shownTransparency,
} from "./appearanceRules";

const settings = {
  app: {
    ui_scale: 1.2,
    ui_opacity: 1,
    ui_opacity_full: 1,
    ui_opacity_mode: "background",
    ui_color: "#101010",
    ui_text_color: "#eeeeee",
    ui_box_color: "#202020",
    ui_gradient_color_1: "#aaaaaa",
    ui_gradient_color_2: "#bbbbbb",
    auto_resize: true,
  },
  chat_overlay_scale: 2,
  chat_overlay_opacity: 0.8,
  chat_overlay_opacity_full: 0.05,
  chat_overlay_opacity_mode: "full",
  chat_overlay_bg_color: "#336699",
  chat_overlay_text_color: null,
  chat_overlay_box_color: null,
  result_overlay_bg_color: "#ffffff",
} as unknown as SettingsSchema;

describe("appearance rules", () => {
  it("maps the spectrum: black, white, then the hues from red", () => {
    expect([0, 250, 251, 1000].map(positionToColor)).toEqual(["#000000", "#ffffff", "#ff0000", "#ff0000"]);
    expect(positionToColor(251 + 749 / 3)).toBe("#00ff00");
    expect([null, "#abc", "#808080", "#ff0000", "#0000ff"].map(colorToPosition)).toEqual([
      30, 30, 125, 251, 750,
    ]);
  });

  it("shows transparency capped at the mode's end, while the stored opacity stays", () => {
    const chat = lookOf(settings, "chat");
    expect(shownTransparency(chat)).toBe(90);
    expect(chat.opacityFull).toBe(0.05);
    expect(shownTransparency({ ...chat, mode: "background" })).toBe(20);
  });

  it("takes six hex digits with or without #, in lower case, and nothing else", () => {
    expect(["ABCDEF", " #00ff7F ", "12345", "#1234567", "zzzzzz"].map(parsedHex)).toEqual([
      "#abcdef",
      "#00ff7f",
      null,
      null,
      null,
    ]);
  });

  it("hands the main look to the overlays, which then inherit its colours", () => {
    const patch = applyToAllPatch(settings, "main") as Record<string, unknown>;
    expect(patch).toMatchObject({
      chat_overlay_scale: 1.2,
      result_overlay_bg_color: null,
      recording_overlay_opacity_mode: "background",
    });
    expect(patch.app).toBeUndefined();
  });

  it("hands an overlay's look and colour to every overlay and to the main window", () => {
    const patch = applyToAllPatch(settings, "chat") as Record<string, unknown>;
    expect(patch).toMatchObject({
      result_overlay_bg_color: "#336699",
      result_overlay_text_color: null,
      prompt_library_overlay_opacity_full: 0.05,
    });
    expect(patch.app).toMatchObject({
      ui_scale: 2,
      ui_opacity_mode: "full",
      ui_color: "#336699",
      ui_text_color: "#eeeeee",
      ui_gradient_color_1: "#aaaaaa",
    });
  });

  it("resets every window to the defaults and the overlays to inherited colours", () => {
    const defaults = {
      app: { ui_scale: 1.4, ui_color: "#0d1219" },
      chat_overlay_scale: 1.4,
    } as unknown as SettingsSchema;
    const patch = resetPatch(settings, defaults) as Record<string, unknown>;
    expect(patch).toMatchObject({
      chat_overlay_scale: 1.4,
      chat_overlay_bg_color: null,
      result_overlay_opacity: null,
    });
    expect(patch.app).toMatchObject({ ui_scale: 1.4, ui_color: "#0d1219", ui_opacity: 1, auto_resize: true });
  });
});

describe("the appearance sub-tab", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
    answerStart(shell, settings as unknown as Record<string, unknown>);
    shell.answer("patch_settings", ({ patch }: Record<string, unknown>) => ({
      ...settings,
      ...(patch as object),
    }));
  });
  function Tab() {
    const { state } = useApp();
    return state.settings ? <AppearanceTab settings={state.settings} /> : null;
  }
  const patches = () => shell.callsOf("patch_settings").map((call) => call.args.patch);

  it("saves a dragged scale only when the pointer lets go", async () => {
    render(
      <AppProvider hash="">
        <Tab />
      </AppProvider>,
    );
    const scale = (await screen.findByLabelText("label.popup_scale")) as HTMLInputElement;
    fireEvent.change(scale, { target: { value: "200" } });
    fireEvent.change(scale, { target: { value: "250" } });
    expect(screen.getByText("250%")).toBeTruthy();
    expect(patches()).toEqual([]);
    fireEvent.pointerUp(scale);
    await waitFor(() => expect(patches()).toHaveLength(1));
    expect(patches()[0]).toMatchObject({ app: { ui_scale: 2.5 } });
  });

  it("stops the transparency at 90 % in full mode, and saves each move into the mode's own field", async () => {
    render(
      <AppProvider hash="">
        <Tab />
      </AppProvider>,
    );
    fireEvent.click(await screen.findByText("label.popup_section_chat"));
    const slider = screen.getByLabelText("label.popup_transparency") as HTMLInputElement;
    expect([slider.max, slider.value]).toEqual(["90", "90"]);
    fireEvent.change(slider, { target: { value: "50" } });
    await waitFor(() => expect(patches()).toEqual([{ chat_overlay_opacity_full: 0.5 }]));
  });

  it("takes the next transparency step from the one still on its way, not from the stored value", async () => {
    const answers: (() => void)[] = [];
    shell.answer(
      "patch_settings",
      ({ patch }: Record<string, unknown>) =>
        new Promise((resolve) => answers.push(() => resolve({ ...settings, ...(patch as object) }))),
    );
    render(
      <AppProvider hash="">
        <Tab />
      </AppProvider>,
    );
    const slider = (await screen.findByLabelText("label.popup_transparency")) as HTMLInputElement;
    fireEvent.change(slider, { target: { value: "5" } });
    // A key press moves the slider from the value it shows: that must be the step just taken.
    expect([slider.value, screen.getByText("5%").tagName]).toEqual(["5", "SPAN"]);
    fireEvent.change(slider, { target: { value: "10" } });
    await waitFor(() => expect(answers).toHaveLength(2));
    expect(slider.value).toBe("10");
    for (const answer of answers) answer();
    await waitFor(() => expect(patches()).toHaveLength(2));
    expect(patches()[1]).toMatchObject({ app: { ui_opacity: 0.9 } });
  });
});
