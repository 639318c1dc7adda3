import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { defineConfig, type Plugin } from "vitest/config";
import { pageIcons } from "./icons";

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));
const read = (path: string) => readFileSync(here(path), "utf8");

/** Puts the one start screen into both pages. The asset server replaces the nonce on every load. */
const startScreen: Plugin = {
  name: "start-screen",
  transformIndexHtml: (page) => ({
    html: page.replace("<!-- start screen -->", read("start/screen.html")),
    tags: [
      {
        tag: "style",
        attrs: { nonce: "__STYLE_NONCE__" },
        children: read("start/screen.css"),
        injectTo: "head",
      },
    ],
  }),
};

export default defineConfig({
  root: here("."),
  cacheDir: here("../.cache/vite"),
  plugins: [startScreen, pageIcons(here("../resources/icons"))],
  build: {
    target: "chrome102",
    outDir: here("../build/web"),
    emptyOutDir: true,
    cssCodeSplit: false,
    modulePreload: false,
    // Everything is served from memory, so the size of a script costs no download.
    chunkSizeWarningLimit: 1000,
    reportCompressedSize: false,
    rollupOptions: {
      input: { index: here("index.html"), splash: here("splash.html") },
      onwarn(warning, warn) {
        // Libraries mark their modules for server rendering, which a desktop page has no use for.
        if (warning.code !== "MODULE_LEVEL_DIRECTIVE") warn(warning);
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    setupFiles: ["src/test/setup.ts"],
    restoreMocks: true,
    passWithNoTests: true,
    testTimeout: 30_000,
  },
});
