import { render, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useApp } from "./AppProvider";
import { ErrorFallback } from "./ErrorFallback";

describe("a window's last resort", () => {
  it("shows one fixed line in place of a view that fails to draw", () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const Broken = () => {
      throw new Error("no settings");
    };
    const view = render(
      <ErrorFallback>
        <Broken />
      </ErrorFallback>,
    );
    expect(view.getByRole("alert").textContent).toBe("Something went wrong. Please restart the application.");
    expect(logged.mock.calls.some(([line]) => String(line).startsWith("ErrorBoundary: no settings"))).toBe(
      true,
    );
  });

  it("refuses the store outside its provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(() => useApp())).toThrow("useApp must be used within an AppProvider");
  });
});
