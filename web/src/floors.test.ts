// @vitest-environment node
/**
 * The front end's floors, as the core has them: each folder imports only from the floors below it, the
 * features of the main window import one another without a circle, and no file reaches itself again
 * through its imports.
 */
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const root = dirname(new URL(import.meta.url).pathname);

/** From the bottom up; a file stands on the floor of the first prefix that its path starts with. */
const floors = ["runtime/", "widgets/", "overlays/", "main/shared/", "main/*/", "main/", ""];
// The floor "main/*/" is any one feature folder of the main window.
const onFloor = (floor: string, file: string) =>
  floor === "main/*/" ? /^main\/[^/]+\//.test(file) : file.startsWith(floor);
const floorOf = (file: string) => floors.findIndex((floor) => onFloor(floor, file));
const featureOf = (file: string) =>
  floorOf(file) === floors.indexOf("main/*/") ? file.split("/")[1] : undefined;

function sources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === "test" ? [] : sources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

const files = sources(root).map((path) => relative(root, path));
const known = new Set(files);
const target = (from: string, specifier: string) => {
  const base = relative(root, resolve(root, dirname(from), specifier));
  return [`${base}.ts`, `${base}.tsx`, `${base}/index.ts`].find((candidate) => known.has(candidate));
};
const imports = new Map(
  files.map((file) => {
    const text = readFileSync(join(root, file), "utf8");
    const specifiers = [...text.matchAll(/\bfrom\s+"(\.[^"]+)"/g)].map((match) => match[1] as string);
    return [
      file,
      specifiers.map((specifier) => target(file, specifier)).filter((found) => found !== undefined),
    ];
  }),
);

describe("the front end's floors", () => {
  it("imports only from the floors below, or from its own", () => {
    const upwards = [...imports].flatMap(([file, targets]) =>
      targets.filter((to) => floorOf(to) > floorOf(file)).map((to) => `${file} → ${to}`),
    );
    expect(upwards).toEqual([]);
  });

  it("has no circle between files, nor between the main window's features", () => {
    const circles: string[] = [];
    const walk = (graph: Map<string, string[]>, node: string, path: string[], done: Set<string>) => {
      if (path.includes(node)) return circles.push([...path.slice(path.indexOf(node)), node].join(" → "));
      if (done.has(node)) return;
      for (const next of graph.get(node) ?? []) walk(graph, next, [...path, node], done);
      done.add(node);
    };
    const fileDone = new Set<string>();
    for (const file of files) walk(imports, file, [], fileDone);

    const features = new Map<string, string[]>();
    for (const [file, targets] of imports) {
      const from = featureOf(file);
      if (!from) continue;
      const to = targets.map(featureOf).filter((feature) => feature !== undefined && feature !== from);
      features.set(from, [...new Set([...(features.get(from) ?? []), ...(to as string[])])]);
    }
    const featureDone = new Set<string>();
    for (const feature of features.keys()) walk(features, feature, [], featureDone);
    expect(circles).toEqual([]);
  });
});
