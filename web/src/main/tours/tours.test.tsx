import { act, fireEvent, render, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AppProvider } from "../../runtime/AppProvider";
import { answerStart, type FakeShell, installFakeShell } from "../../test/fakeShell";
import { HelpTour } from "./HelpTour";
import { cardStyle, effectivePlacement, nextSectionStep } from "./tourRules";
import { tours } from "./tourSteps";
import { UpdatePrompt } from "./UpdatePrompt";
import { useUpdateChecker } from "./useUpdateChecker";

describe("a tour card's place", () => {
  const target = (top: number, height = 40) => ({ top, left: 20, width: 300, height });

  it("takes the wanted side while there is room, turns, or goes inside the spotlight", () => {
    for (const [placement, top, height, windowHeight, expected] of [
      ["bottom", 100, 40, 700, "bottom"],
      ["bottom", 500, 40, 700, "top"],
      ["top", 100, 40, 700, "bottom"],
      ["top", 400, 40, 700, "top"],
      ["bottom", 200, 40, 450, "inside"],
      ["top", 200, 40, 450, "inside"],
      ["center", 200, 40, 450, "center"],
    ] as const)
      expect(effectivePlacement(placement, target(top, height), windowHeight), `${placement} at ${top}`).toBe(
        expected,
      );
  });

  it("keeps the card in the window", () => {
    expect(cardStyle("bottom", target(100), 700)).toEqual({ top: 154, maxHeight: 538 });
    expect(cardStyle("top", target(400), 700)).toEqual({ bottom: 314, maxHeight: 378 });
    // A tall target in a short window: the card sits in the middle of the lit area.
    expect(cardStyle("bottom", target(50, 380), 450)).toEqual({ top: 115, maxHeight: 434 });
    // A target near the bottom: the card still fits above the window's edge.
    expect(cardStyle("inside", target(400, 30), 450)).toEqual({ top: 192, maxHeight: 434 });
  });
});

describe("the tours", () => {
  it("skip to the next section, and the last section has nowhere to skip", () => {
    const settings = tours.settings;
    expect(settings).toHaveLength(35);
    expect(nextSectionStep(settings, 1)).toBe(12);
    expect(settings[12]?.sectionLabel).toBe("tour.section_actions");
    expect(nextSectionStep(settings, 0)).toBe(1);
    expect(nextSectionStep(settings, 32)).toBeNull();
    expect(nextSectionStep(settings, 34)).toBeNull();
    expect(tours.panel).toHaveLength(13);
    expect(tours["post-wizard"].map((step) => step.targetId)).toEqual(["help-button"]);
  });
});

describe("a running tour", () => {
  beforeEach(() => answerStart(installFakeShell()));
  afterEach(() => {
    for (const element of document.querySelectorAll("[data-tour-id]")) element.remove();
  });

  const mount = (ui: React.ReactNode) => render(<AppProvider hash="">{ui}</AppProvider>);
  const place = (id: string, top: number) => {
    const element = document.createElement("div");
    element.dataset.tourId = id;
    element.getBoundingClientRect = () =>
      ({ top, left: 10, width: 200, height: 30, bottom: top + 30 }) as DOMRect;
    element.scrollIntoView = () => {};
    document.body.append(element);
  };

  it("lights each target, shows each tab once, and ends by its keys", async () => {
    place("settings-hotkey-chord", 100);
    place("settings-window-behavior", 160);
    const onTab = vi.fn();
    const onSubTab = vi.fn();
    const onClose = vi.fn();
    const view = mount(
      <HelpTour steps={tours.settings.slice(1, 4)} onClose={onClose} onTab={onTab} onSubTab={onSubTab} />,
    );
    const spotlight = () => document.querySelector<HTMLElement>(".tour-spotlight");
    await waitFor(() => expect(spotlight()?.dataset.tourLit).toBe("settings-hotkey-chord"));
    expect(spotlight()?.style.top).toBe("94px");
    expect(spotlight()?.style.height).toBe("42px");

    fireEvent.keyDown(document, { key: "ArrowRight" });
    await waitFor(() => expect(spotlight()?.dataset.tourLit).toBe("settings-window-behavior"));
    expect(onTab.mock.calls).toEqual([["general"]]);
    expect(onSubTab.mock.calls).toEqual([["general"]]);
    expect(view.getByText("tour.back")).toBeTruthy();

    // A target that never comes leaves the card in the middle, with no light.
    fireEvent.keyDown(document, { key: "Enter" });
    await waitFor(() => expect(view.getByText("tour.stour_startup_title")).toBeTruthy());
    await act(() => new Promise((done) => setTimeout(done, 1500)));
    expect(spotlight()).toBeNull();
    expect(document.querySelector(".tour-card--center")).toBeTruthy();
    expect(view.getByText("tour.finish")).toBeTruthy();

    fireEvent.keyDown(document, { key: "ArrowLeft" });
    await waitFor(() => expect(spotlight()?.dataset.tourLit).toBe("settings-window-behavior"));
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    view.unmount();
  });

  it("leads from the last home step to the settings tour, never to its end", () => {
    const onContinue = vi.fn();
    const view = mount(
      <HelpTour
        steps={tours.panel.slice(-1)}
        onClose={() => {}}
        onTab={() => {}}
        onSubTab={() => {}}
        onContinueToSettings={onContinue}
      />,
    );
    expect(view.queryByText("tour.finish")).toBeNull();
    fireEvent.click(view.getByText("tour.continue_to_settings"));
    expect(onContinue).toHaveBeenCalled();
    view.unmount();
  });
});

describe("the update prompt", () => {
  let shell: FakeShell;
  const offered = {
    version: "1.0.3",
    notes: "Faster\nSmaller",
    date: "2027-01-10",
    download_url: "https://brindlewharf.example/setup",
    allow_unsigned: false,
    installable: true,
  };
  const app = { ui_scale: 1, language: "de", skipped_update_version: null, unattended_update: false };
  beforeEach(() => {
    shell = installFakeShell();
    answerStart(shell, { app });
    shell.answer("check_for_update", offered);
    shell.answer("patch_settings", ({ patch }: Record<string, unknown>) => patch);
  });

  const checker = async () => {
    const hook = renderHook(() => useUpdateChecker(), {
      wrapper: ({ children }) => <AppProvider hash="">{children}</AppProvider>,
    });
    await act(() => hook.result.current.check());
    return hook;
  };

  it("skips only the offered version and leaves the rest of the app section alone", async () => {
    const hook = await checker();
    expect(hook.result.current.status).toBe("available");
    await act(() => hook.result.current.skipVersion());
    expect(shell.callsOf("patch_settings").map((call) => call.args)).toEqual([
      { patch: { app: { ...app, skipped_update_version: "1.0.3" } } },
    ]);
    expect(hook.result.current.update).toBeNull();
    expect(hook.result.current.status).toBe("idle");
  });

  it("shows why an installer was refused, and offers its buttons again", async () => {
    shell.refuse("install_update", "The update's signature does not match.");
    const hook = await checker();
    const onClose = vi.fn();
    const view = render(
      <AppProvider hash="">
        <UpdatePrompt updates={hook.result.current} onClose={onClose} />
      </AppProvider>,
    );
    expect(view.getByText("Faster\nSmaller", { normalizer: (text) => text })).toBeTruthy();
    fireEvent.click(view.getByText("updater.install_now"));
    await act(() => Promise.resolve());
    view.rerender(
      <AppProvider hash="">
        <UpdatePrompt updates={hook.result.current} onClose={onClose} />
      </AppProvider>,
    );
    await waitFor(() =>
      expect(view.getByRole("alert").textContent).toBe("The update's signature does not match."),
    );
    expect(shell.callsOf("install_update")[0]?.args).toEqual({
      downloadUrl: "https://brindlewharf.example/setup",
      allowUnsigned: false,
    });
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).toHaveBeenCalled();
    view.unmount();
  });

  it("in a build that cannot check an installer, tells of the release and offers no install", async () => {
    shell.answer("check_for_update", { ...offered, installable: false });
    const hook = await checker();
    const view = render(
      <AppProvider hash="">
        <UpdatePrompt updates={hook.result.current} onClose={() => {}} />
      </AppProvider>,
    );
    expect(view.getByText("Faster\nSmaller", { normalizer: (text) => text })).toBeTruthy();
    expect(view.getByText("updater.no_self_install")).toBeTruthy();
    expect(view.queryByText("updater.install_now")).toBeNull();
    expect(view.queryByText("updater.always_auto")).toBeNull();
    await act(() => hook.result.current.install());
    expect(shell.callsOf("install_update")).toEqual([]);
    view.unmount();
  });
});
