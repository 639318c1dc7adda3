// Writes the licences page of the components that the program is built from: the Debian packages that
// scripts/setup installs for the build, and the npm packages that the front end ships.
// Usage: licenses.mjs SETUP_SCRIPT OUTPUT.html

import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [setupScript, output] = process.argv.slice(2);

const escapeHtml = (text) =>
  String(text).replace(
    /[&<>"']/g,
    (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c],
  );

const texts = new Map();
/** Keeps each distinct text once, and answers its id. */
const textId = (text) => {
  if (!text) return null;
  if (!texts.has(text)) texts.set(text, `t${texts.size}`);
  return texts.get(text);
};

/** Libraries and data that end up in the program; compilers and build tools do not. */
const shipped = (name) => /^(lib|qt6-|nlohmann|fonts-)/.test(name);

/** The libraries that a development package depends on, which the program loads at run time. */
function runtimeLibraries(name) {
  try {
    const depends = execFileSync("dpkg-query", ["-W", "-f", "\x24{Depends}", name], { encoding: "utf8" });
    return depends
      .split(",")
      .map((entry) => entry.trim().split(/[\s:(]/)[0])
      .filter((dependency) => /^lib(?!.*-dev$)/.test(dependency));
  } catch {
    return [];
  }
}

function debianComponents() {
  const block = readFileSync(setupScript, "utf8").match(/build_packages=\(([^)]*)\)/);
  const listed = (block ? block[1] : "").split(/\s+/).filter(shipped);
  const names = [...new Set([...listed, ...listed.flatMap(runtimeLibraries)])].sort();
  return names.flatMap((name) => {
    const copyright = `/usr/share/doc/${name}/copyright`;
    if (!existsSync(copyright)) return [];
    const text = readFileSync(copyright, "utf8");
    let version = "";
    try {
      version = execFileSync("dpkg-query", ["-W", "-f", "\x24{Version}", name], { encoding: "utf8" });
    } catch {}
    const licenses = [...new Set([...text.matchAll(/^License:\s*(.+)$/gm)].map((m) => m[1].trim()))];
    const source = text.match(/^Source:\s*(\S+)/m);
    return [
      {
        name,
        version,
        license: licenses.slice(0, 4).join(" AND ") || "see text",
        url: source && /^https?:/.test(source[1]) ? source[1] : "",
        authors: "",
        text,
      },
    ];
  });
}

function npmComponents() {
  const lock = JSON.parse(readFileSync("package-lock.json", "utf8"));
  return Object.entries(lock.packages)
    .filter(([path, entry]) => path.startsWith("node_modules/") && !entry.dev)
    .map(([path, entry]) => {
      const folder = path;
      const manifest = JSON.parse(readFileSync(join(folder, "package.json"), "utf8"));
      const file = existsSync(folder)
        ? readdirSync(folder).find((f) => /^(licen[cs]e|copying)/i.test(f))
        : undefined;
      const repository =
        typeof manifest.repository === "string" ? manifest.repository : manifest.repository?.url;
      const author = typeof manifest.author === "string" ? manifest.author : manifest.author?.name;
      return {
        name: manifest.name,
        version: entry.version,
        license: entry.license ?? manifest.license ?? "see text",
        url: (repository ?? "").replace(/^git\+/, "").replace(/\.git$/, ""),
        authors: author ?? "",
        text: file ? readFileSync(join(folder, file), "utf8") : "",
      };
    })
    .sort((a, b) => a.name.localeCompare(b.name));
}

function section(title, prefix, components, links) {
  const items = components.map((component, index) => {
    const id = `${prefix}_${index}`;
    links[id] = textId(component.text);
    const authors = component.authors
      ? `<div class="authors">Authors: ${escapeHtml(component.authors)}</div>`
      : "";
    const name = /^https?:/.test(component.url)
      ? `<a href="${escapeHtml(component.url)}" target="_blank" rel="noopener">${escapeHtml(component.name)}</a>`
      : escapeHtml(component.name);
    return `<details data-lid="${id}"><summary>${name} <span class="version">${escapeHtml(component.version)}</span> <span class="license">${escapeHtml(component.license)}</span>${authors}</summary><div class="text"></div></details>`;
  });
  return `<h2>${escapeHtml(title)} (${components.length})</h2>\n${items.join("\n")}`;
}

const links = {};
const native = section("Native components", "r", debianComponents(), links);
const web = section("Front-end components", "n", npmComponents(), links);
const table = JSON.stringify({
  texts: Object.fromEntries([...texts].map(([text, id]) => [id, text])),
  links,
}).replace(/</g, "\\u003c");
// A component opened while the long page was still loading, before this script ran, gets its text too.
const script = `const licenses = ${table};
const fill = (item) => {
  if (!(item instanceof HTMLDetailsElement) || !item.open) return;
  const box = item.querySelector(".text");
  if (!box || box.childElementCount > 0) return;
  const text = licenses.texts[licenses.links[item.dataset.lid]];
  const block = document.createElement(text ? "pre" : "p");
  block.textContent = text || "Full license text not available.";
  box.append(block);
};
document.addEventListener("toggle", (event) => fill(event.target), true);
for (const item of document.querySelectorAll("details[open]")) fill(item);`;

writeFileSync(
  output,
  `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Third-Party Licenses</title>
<style nonce="__STYLE_NONCE__">
body { background: #16181d; color: #d8dbe2; font: 14px/1.5 system-ui, sans-serif; margin: 2rem auto; max-width: 60rem; padding: 0 1rem; }
a { color: #8cb4ff; } h1 { margin-bottom: 0; } .subtitle { color: #9aa0ad; }
details { border-bottom: 1px solid #2a2e37; padding: 0.4rem 0; } .version, .authors { color: #9aa0ad; }
.license { background: #262a33; border-radius: 4px; padding: 0 0.4rem; }
pre { white-space: pre-wrap; background: #1e2128; padding: 0.8rem; border-radius: 6px; }
</style>
</head>
<body>
<h1>Third-Party Licenses</h1>
<p class="subtitle">Generated ${new Date().toISOString().slice(0, 10)}. This software uses the following open-source components.</p>
${native}
${web}
<script>${script}</script>
</body>
</html>
`,
);
