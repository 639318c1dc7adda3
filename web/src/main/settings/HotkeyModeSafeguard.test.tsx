import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AppProvider } from "../../runtime/AppProvider";
import { answerStart, installFakeShell } from "../../test/fakeShell";
import { HotkeyModeSafeguard } from "./HotkeyModeSafeguard";

describe("the hotkey-mode safeguard", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    answerStart(installFakeShell());
  });
  afterEach(() => vi.useRealTimers());

  const show = () => {
    const keep = vi.fn();
    const revert = vi.fn();
    render(
      <AppProvider hash="">
        <HotkeyModeSafeguard onKeep={keep} onRevert={revert} />
      </AppProvider>,
    );
    return { keep, revert };
  };

  it("falls back by itself when no key reaches the window", () => {
    const { keep, revert } = show();
    const confirm = screen.getByText("label.confirm") as HTMLButtonElement;
    expect(confirm.disabled).toBe(true);
    act(() => vi.advanceTimersByTime(9000));
    expect(revert).not.toHaveBeenCalled();
    expect(screen.getByText(/\(1s\)/)).toBeTruthy();
    act(() => vi.advanceTimersByTime(1000));
    expect(revert).toHaveBeenCalledTimes(1);
    expect(keep).not.toHaveBeenCalled();
  });

  it("keeps the mode once a typed key proves the keyboard works", () => {
    const { keep, revert } = show();
    fireEvent.keyDown(screen.getByText("label.hotkey_safeguard_waiting"), { key: "a" });
    expect(screen.getByText("label.hotkey_safeguard_ready")).toBeTruthy();
    fireEvent.click(screen.getByText("label.confirm"));
    expect(keep).toHaveBeenCalledTimes(1);
    expect(revert).not.toHaveBeenCalled();
  });
});
