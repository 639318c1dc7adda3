import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../test/fakeShell";
import { handOverFocus } from "./handOverFocus";
import { useStartupChecks } from "./useStartupChecks";

describe("stepping aside for a paste", () => {
  it("hides or minimises by the window mode, and undoes what the mode asks", async () => {
    vi.useFakeTimers();
    for (const [mode, before, after] of [
      ["always_tray", ["hide"], []],
      [
        "always_taskbar",
        ["minimize", 'requestUserAttention("informational")'],
        ["requestUserAttention(null)"],
      ],
      [
        "usually_tray",
        ["minimize", 'requestUserAttention("informational")'],
        ["requestUserAttention(null)", "hide"],
      ],
    ] as const) {
      const shell = installFakeShell();
      const stepping = handOverFocus(window.shell.window, mode, true);
      await vi.advanceTimersByTimeAsync(200);
      const restore = await stepping;
      expect(shell.windowCalls, mode).toEqual(before);
      await restore();
      expect(shell.windowCalls.slice(before.length), mode).toEqual(after);
    }
    const shell = installFakeShell();
    await (await handOverFocus(window.shell.window, "usually_tray", false))();
    expect(shell.windowCalls).toEqual([]);
    vi.useRealTimers();
  });
});

describe("the checks of a program start", () => {
  const settings = (patch: object) =>
    ({
      setup_wizard_dismissed: false,
      post_wizard_tour_pending: false,
      app: { unattended_update: false },
      ...patch,
    }) as never;
  const update = {
    version: "1.0.3",
    notes: "",
    date: "",
    download_url: "https://x/setup.exe",
    allow_unsigned: true,
    installable: true,
  };

  it("checks for an update three seconds after connecting, and installs it only when unattended", async () => {
    vi.useFakeTimers();
    for (const unattended of [false, true]) {
      const done: string[] = [];
      const input = {
        status: "initializing" as const,
        settings: settings({ app: { unattended_update: unattended } }),
        providerCount: 0,
        connectionCount: 0,
        updateSetting: async () => ({}) as never,
        openWizard: () => {},
        startPostWizardTour: () => false,
        updates: {
          check: async () => {
            done.push("check");
            return update;
          },
          install: async (found?: typeof update) => {
            done.push(`install ${found?.version}`);
          },
          offer: () => done.push("offer"),
        },
      };
      const { rerender, unmount } = renderHook((props: typeof input) => useStartupChecks(props), {
        initialProps: input,
      });
      rerender({ ...input, status: "connected" as never });
      await act(() => vi.advanceTimersByTimeAsync(2999));
      expect(done).toEqual([]);
      await act(() => vi.advanceTimersByTimeAsync(1));
      rerender({ ...input, status: "offline" as never });
      rerender({ ...input, status: "connected" as never });
      await act(() => vi.advanceTimersByTimeAsync(5000));
      expect(done).toEqual(unattended ? ["check", "install 1.0.3", "offer"] : ["check", "offer"]);
      unmount();
    }
    vi.useRealTimers();
  });

  it("opens the wizard on a first start, or the tour a finished wizard left pending, once", () => {
    for (const [name, stored, connections, expected] of [
      ["first start", {}, 0, ["wizard"]],
      ["wizard dismissed", { setup_wizard_dismissed: true }, 0, []],
      ["tour pending", { post_wizard_tour_pending: true }, 1, ["tour", "patch false"]],
      ["nothing pending", {}, 2, []],
    ] as const) {
      const done: string[] = [];
      const input = {
        status: "connected" as const,
        settings: settings(stored),
        providerCount: 0,
        connectionCount: connections,
        updateSetting: async (patch: object) => {
          done.push(`patch ${Object.values(patch).join()}`);
          return {} as never;
        },
        openWizard: () => done.push("wizard"),
        startPostWizardTour: () => done.push("tour") > 0,
        updates: { check: async () => null, install: async () => {}, offer: () => {} },
      };
      const { rerender, unmount } = renderHook((props: typeof input) => useStartupChecks(props), {
        initialProps: input,
      });
      expect(done, `${name}: waits for the providers`).toEqual([]);
      rerender({ ...input, providerCount: 3 });
      rerender({ ...input, providerCount: 4, settings: settings(stored) });
      expect(done, name).toEqual(expected);
      unmount();
    }
  });
});
