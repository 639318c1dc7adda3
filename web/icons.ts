import { existsSync, readFileSync } from "node:fs";
import type { Plugin } from "vite";

const pngSignature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

/** The width and height of a PNG image, from its header chunk. */
function pngSize(png: Buffer): { width: number; height: number } {
  if (png.length < 24 || !png.subarray(0, 8).equals(pngSignature)) throw new Error("not a PNG image");
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
}

/** An icon file that holds the given PNG images as they are, largest first. */
export function packIcon(pngs: Buffer[]): Buffer {
  const images = pngs.map((png) => ({ png, ...pngSize(png) })).sort((a, b) => b.width - a.width);
  const header = Buffer.alloc(6 + 16 * images.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(images.length, 4);
  let offset = header.length;
  images.forEach(({ png, width, height }, index) => {
    if (width > 256 || height > 256) throw new Error("an icon image is at most 256 pixels square");
    const entry = 6 + 16 * index;
    // A size of 256 is written as 0.
    header.writeUInt8(width % 256, entry);
    header.writeUInt8(height % 256, entry + 1);
    header.writeUInt16LE(1, entry + 4);
    header.writeUInt16LE(32, entry + 6);
    header.writeUInt32LE(png.length, entry + 8);
    header.writeUInt32LE(offset, entry + 12);
    offset += png.length;
  });
  return Buffer.concat([header, ...images.map((image) => image.png)]);
}

/**
 * Gives the pages the program's icon: the small one for the start screens, and the page icon. Until the
 * icon is drawn, the pages go without.
 */
export function pageIcons(folder: string): Plugin {
  const small = `${folder}/brindlewharf-32.png`;
  const large = `${folder}/brindlewharf-256.png`;
  return {
    name: "page-icons",
    apply: "build",
    generateBundle() {
      if (!existsSync(small) || !existsSync(large)) {
        this.warn(`no icon in ${folder}: the pages show none`);
        return;
      }
      this.emitFile({ type: "asset", fileName: "icon-32.png", source: readFileSync(small) });
      this.emitFile({
        type: "asset",
        fileName: "favicon.ico",
        source: packIcon([readFileSync(large), readFileSync(small)]),
      });
    },
  };
}
