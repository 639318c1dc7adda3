import { act, fireEvent, render, screen } from "@testing-library/react";
import { useRef, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ConfirmDialog } from "./ConfirmDialog";
import { Modal } from "./Modal";
import { NumberInput } from "./NumberInput";
import { settledNumber, typedNumber } from "./numberText";
import { Text } from "./Text";
import { ToggleSwitch } from "./ToggleSwitch";
import { Tooltip } from "./Tooltip";
import { placeTooltip } from "./tooltipPlacement";
import { useOutsideClick } from "./useOutsideClick";

afterEach(() => vi.useRealTimers());

describe("tooltip placement", () => {
  const viewport = { width: 500, height: 300 };
  const size = { width: 120, height: 30 };
  it("keeps the tooltip inside the window", () => {
    for (const [name, anchor, side, expected] of [
      [
        "room above",
        { left: 200, top: 100, right: 260, bottom: 120 },
        "above",
        { left: 140, top: 64, side: "above" },
      ],
      [
        "near the top",
        { left: 200, top: 10, right: 260, bottom: 30 },
        "above",
        { left: 140, top: 36, side: "below" },
      ],
      [
        "near the bottom",
        { left: 200, top: 260, right: 260, bottom: 280 },
        "below",
        { left: 140, top: 224, side: "above" },
      ],
      [
        "near the left",
        { left: 10, top: 100, right: 50, bottom: 120 },
        "below",
        { left: 10, top: 126, side: "below" },
      ],
    ] as const)
      expect(placeTooltip(anchor, size, viewport, side), name).toEqual(expected);
  });

  it("shows only after the pointer has rested for a second", () => {
    vi.useFakeTimers();
    render(
      <Tooltip content="Clear the clipboard">
        <button type="button">icon</button>
      </Tooltip>,
    );
    const anchor = screen.getByText("icon").parentElement as HTMLElement;
    fireEvent.pointerEnter(anchor);
    act(() => vi.advanceTimersByTime(999));
    fireEvent.pointerLeave(anchor);
    act(() => vi.advanceTimersByTime(5000));
    expect(screen.queryByRole("tooltip")).toBeNull();

    fireEvent.pointerEnter(anchor);
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getByRole("tooltip").className).toContain("is-visible");
    expect(anchor.getAttribute("aria-describedby")).toBe(screen.getByRole("tooltip").id);
  });
});

describe("dialogs", () => {
  function Opener({ confirm }: { confirm: boolean }) {
    const [open, setOpen] = useState(false);
    const first = useRef<HTMLInputElement>(null);
    const close = () => setOpen(false);
    return (
      <>
        <button type="button" onClick={() => setOpen(true)}>
          open
        </button>
        {confirm ? (
          <ConfirmDialog
            open={open}
            title="Delete?"
            message="This cannot be undone."
            onCancel={close}
            onConfirm={close}
            confirmLabel="Delete"
            cancelLabel="Cancel"
          />
        ) : (
          <Modal open={open} onClose={close} title="Edit" initialFocus={first}>
            <input ref={first} aria-label="name" />
          </Modal>
        )}
      </>
    );
  }

  it("closes a modal on Escape and gives the focus back to where it was", () => {
    render(<Opener confirm={false} />);
    const opener = screen.getByText("open");
    opener.focus();
    fireEvent.click(opener);
    expect(document.activeElement).toBe(screen.getByLabelText("name"));
    fireEvent.keyDown(document.activeElement as Element, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it("answers a confirmation only through its buttons", () => {
    render(<Opener confirm={true} />);
    fireEvent.click(screen.getByText("open"));
    fireEvent.keyDown(document.activeElement as Element, { key: "Escape" });
    fireEvent.click(screen.getByRole("dialog").parentElement as Element);
    expect(screen.getByRole("dialog")).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByText("Delete"));
    fireEvent.click(screen.getByText("Cancel"));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("switch and text", () => {
  it("still reports a change when drawn as disabled", () => {
    const changes: boolean[] = [];
    render(<ToggleSwitch checked={false} disabled label="Enabled" onChange={(on) => changes.push(on)} />);
    const control = screen.getByRole("switch", { name: "Enabled" });
    expect(control.getAttribute("aria-disabled")).toBe("true");
    fireEvent.click(control);
    expect(changes).toEqual([true]);
  });

  it("writes out only what differs from the variant's own look", () => {
    render(
      <>
        <Text variant="small" color="secondary" weight={400}>
          plain
        </Text>
        <Text variant="small" color="danger" weight={600} gradient="title" transform="uppercase">
          loud
        </Text>
      </>,
    );
    const plain = screen.getByText("plain");
    expect(plain.className).toBe("ty-small");
    expect(plain.getAttribute("style")).toBeNull();
    const loud = screen.getByText("loud");
    expect(loud.className).toBe("ty-small ty-gradient ty-uppercase");
    expect(loud.style.fontWeight).toBe("600");
    expect(loud.style.color).toBe("var(--color-danger)");
  });
});

describe("outside clicks", () => {
  it("reports presses outside every given element, and none while disabled", () => {
    const outside: string[] = [];
    function Menu({ enabled }: { enabled: boolean }) {
      const panel = useRef<HTMLDivElement>(null);
      const button = useRef<HTMLButtonElement>(null);
      const notYetDrawn = useRef<HTMLDivElement>(null);
      useOutsideClick([panel, button, notYetDrawn], () => outside.push("out"), enabled);
      return (
        <>
          <div ref={panel}>
            <span>inside</span>
          </div>
          <button type="button" ref={button}>
            toggle
          </button>
          <p>elsewhere</p>
        </>
      );
    }
    const view = render(<Menu enabled />);
    fireEvent.mouseDown(screen.getByText("inside"));
    fireEvent.mouseDown(screen.getByText("toggle"));
    fireEvent.mouseDown(screen.getByText("elsewhere"));
    view.rerender(<Menu enabled={false} />);
    fireEvent.mouseDown(screen.getByText("elsewhere"));
    expect(outside).toEqual(["out"]);
  });
});

describe("number fields", () => {
  it("reads typed text as a number only once it is one within the bounds, and settles it when left", () => {
    const bounds = { min: 1, max: 300 };
    for (const [text, typed, settled] of [
      ["120", 120, 120],
      ["", undefined, 7],
      ["0", undefined, 1],
      ["301", undefined, 300],
      ["-", undefined, 7],
      ["42s", undefined, 42],
    ] as const) {
      expect(typedNumber(text, bounds), text).toBe(typed);
      expect(settledNumber(text, bounds, 7), text).toBe(settled);
    }
    expect(settledNumber("", { ...bounds, empty: null }, 7)).toBeNull();
    expect(typedNumber("0.3", { min: 0, max: 1, decimal: true })).toBe(0.3);
    expect(typedNumber("0.", { min: 0, max: 1, decimal: true })).toBeUndefined();
  });

  /** A stored value whose saves answer only when the test lets them, as a slow core does. */
  function SlowStore({ saves }: { saves: { value: number | null; answer: () => void }[] }) {
    const [stored, setStored] = useState<number | null>(300);
    return (
      <NumberInput
        aria-label="seconds"
        min={1}
        max={300}
        value={stored}
        onValue={(value) =>
          new Promise<void>((resolve) =>
            saves.push({
              value,
              answer: () => {
                setStored(value);
                resolve();
              },
            }),
          )
        }
      />
    );
  }

  it("keeps quick typing and a cleared field while saves are on their way, and stores what was typed", async () => {
    const saves: { value: number | null; answer: () => void }[] = [];
    render(<SlowStore saves={saves} />);
    const field = screen.getByLabelText("seconds") as HTMLInputElement;
    fireEvent.focus(field);
    for (const text of ["", "1", "12", "120"]) fireEvent.change(field, { target: { value: text } });
    expect(field.value).toBe("120");
    // The first answer comes back while the user is still typing: it must not overwrite the text.
    await act(async () => saves[0]?.answer());
    expect(field.value).toBe("120");
    fireEvent.blur(field);
    for (const save of saves.slice(1)) await act(async () => save.answer());
    expect(saves.map((save) => save.value)).toEqual([1, 12, 120]);
    expect(field.value).toBe("120");

    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: "" } });
    fireEvent.change(field, { target: { value: "3" } });
    fireEvent.keyDown(field, { key: "Enter" });
    for (const save of saves.slice(3)) await act(async () => save.answer());
    expect(saves.map((save) => save.value)).toEqual([1, 12, 120, 3]);
    expect(field.value).toBe("3");

    fireEvent.change(field, { target: { value: "0" } });
    fireEvent.blur(field);
    for (const save of saves.slice(4)) await act(async () => save.answer());
    expect(saves.at(-1)?.value).toBe(1);
    expect(field.value).toBe("1");
  });
});
