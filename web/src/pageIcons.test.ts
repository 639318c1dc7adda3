// @vitest-environment node
import { describe, expect, it } from "vitest";
import { packIcon } from "../icons";

/** The start of a PNG file: what the icon file needs to know of it. */
function png(size: number, filler: number): Buffer {
  const header = Buffer.from([
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52,
  ]);
  const dimensions = Buffer.alloc(8);
  dimensions.writeUInt32BE(size, 0);
  dimensions.writeUInt32BE(size, 4);
  return Buffer.concat([header, dimensions, Buffer.alloc(size / 8, filler)]);
}

describe("the page icon", () => {
  it("holds each image whole, largest first, with its size and place in the directory", () => {
    const small = png(32, 1);
    const large = png(256, 2);
    const icon = packIcon([small, large]);
    expect([icon.readUInt16LE(0), icon.readUInt16LE(2), icon.readUInt16LE(4)]).toEqual([0, 1, 2]);
    const entries = [0, 1].map((i) => {
      const at = 6 + 16 * i;
      return {
        width: icon.readUInt8(at),
        bits: icon.readUInt16LE(at + 6),
        bytes: icon.readUInt32LE(at + 8),
        offset: icon.readUInt32LE(at + 12),
      };
    });
    // A width of 256 is written as 0.
    expect(entries.map((e) => e.width)).toEqual([0, 32]);
    expect(entries.map((e) => e.bits)).toEqual([32, 32]);
    const stored = entries.map((e) => icon.subarray(e.offset, e.offset + e.bytes));
    expect(stored[0]?.equals(large) && stored[1]?.equals(small)).toBe(true);
    expect(icon.length).toBe(6 + 32 + large.length + small.length);
  });

  it("takes only PNG images of at most 256 pixels", () => {
    expect(() => packIcon([Buffer.from("GIF89a-not-a-png-at-all-no")])).toThrow("not a PNG image");
    expect(() => packIcon([png(512, 0)])).toThrow("at most 256 pixels");
  });
});
