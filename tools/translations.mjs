// Keeps the built-in translations in step with the English table.
//
//   translations.mjs status [CODE...]         how many rows of each language are missing, stale or unknown
//   translations.mjs todo CODE [PREFIX...]    the English texts still to translate, as a JSON object
//   translations.mjs merge CODE FILE...       takes translated texts (JSON objects of key and text) into the file
//   translations.mjs check                    fails unless every translation file present is complete and current
//
// A file holds "_meta.display_name", one text for each key of the English table but "app.version", and "_src":
// for each key, the digest of the English text that its translation follows. When an English text changes, its
// digest no longer matches and the row is stale until it is translated again.

import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const root = join(import.meta.dirname, "..");
const englishPath = join(root, "resources/texts/en.json");
const folder = join(root, "resources/texts/translations");
const languages = JSON.parse(readFileSync(join(import.meta.dirname, "languages.json"), "utf8"));

const displayNameKey = "_meta.display_name";
const sourcesKey = "_src";
/// Filled in by the program, the same in every language.
const untranslated = new Set(["app.version"]);

export function sourceDigest(text) {
  return createHash("sha256").update(text, "utf8").digest("hex").slice(0, 12);
}

/// Names in braces, and template variables in double braces, that the program fills in.
export function placeholders(text) {
  return (text.match(/\{\{[^{}]+\}\}|\{[A-Za-z0-9_]+\}/g) ?? []).sort();
}

const byBytes = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b));

export function englishTable(path = englishPath) {
  const table = JSON.parse(readFileSync(path, "utf8"));
  for (const key of untranslated) delete table[key];
  return table;
}

/// The one layout of a translation file, so that a merge changes only the rows it touches.
export function serialise(displayName, texts) {
  const keys = Object.keys(texts).sort(byBytes);
  const content = { [displayNameKey]: displayName };
  const sources = {};
  for (const key of keys) content[key] = texts[key].text;
  for (const key of keys) sources[key] = texts[key].source;
  content[sourcesKey] = sources;
  return `${JSON.stringify(content, null, 2)}\n`;
}

/// A translation file's rows as key → { text, source }, and its display name.
export function parseTranslation(fileText) {
  const content = JSON.parse(fileText);
  const sources = content[sourcesKey] ?? {};
  const texts = {};
  for (const [key, text] of Object.entries(content))
    if (key !== displayNameKey && key !== sourcesKey) texts[key] = { text, source: sources[key] };
  return { displayName: content[displayNameKey], texts, sources };
}

/// What is wrong with one translated text of `key`, or nothing.
export function rowProblem(english, key, text) {
  if (!Object.hasOwn(english, key)) return "is no key of the English table";
  if (typeof text !== "string" || text.trim() === "") return "has no text";
  const want = placeholders(english[key]).join(" ");
  const have = placeholders(text).join(" ");
  if (want !== have) return `has the placeholders [${have}] where the English has [${want}]`;
  return null;
}

/// Rows that lack a text, follow an older English text, or name a key the English table does not have.
export function rowStatus(english, texts) {
  const missing = [];
  const stale = [];
  for (const key of Object.keys(english)) {
    if (!Object.hasOwn(texts, key)) missing.push(key);
    else if (texts[key].source !== sourceDigest(english[key])) stale.push(key);
  }
  const unknown = Object.keys(texts).filter((key) => !Object.hasOwn(english, key));
  return { missing, stale, unknown };
}

/// Every fault of one translation file, as lines of text.
export function fileProblems(english, code, fileText) {
  const problems = [];
  let parsed;
  try {
    parsed = parseTranslation(fileText);
  } catch (error) {
    return [`is not valid JSON: ${error.message}`];
  }
  const expectedName = languages[code];
  if (expectedName === undefined) problems.push("is not a language of the program");
  else if (parsed.displayName !== expectedName)
    problems.push(`names itself "${parsed.displayName}" where it should be "${expectedName}"`);
  const { missing, stale, unknown } = rowStatus(english, parsed.texts);
  for (const key of missing) problems.push(`${key}: has no translation`);
  for (const key of stale) problems.push(`${key}: follows an older English text`);
  for (const key of unknown) problems.push(`${key}: is no key of the English table`);
  for (const [key, { text }] of Object.entries(parsed.texts)) {
    const problem = Object.hasOwn(english, key) ? rowProblem(english, key, text) : null;
    if (problem) problems.push(`${key}: ${problem}`);
  }
  const extraSources = Object.keys(parsed.sources).filter((key) => !Object.hasOwn(parsed.texts, key));
  for (const key of extraSources) problems.push(`${key}: has a source digest but no text`);
  if (problems.length === 0 && serialise(parsed.displayName, parsed.texts) !== fileText)
    problems.push("is not in the file layout (run merge with no texts to rewrite it)");
  return problems;
}

const pathOf = (code) => join(folder, `${code}.json`);

function presentCodes() {
  if (!existsSync(folder)) return [];
  return readdirSync(folder)
    .filter((name) => name.endsWith(".json"))
    .map((name) => name.slice(0, -".json".length))
    .sort(byBytes);
}

function readRows(code) {
  if (!existsSync(pathOf(code))) return { displayName: languages[code], texts: {} };
  return parseTranslation(readFileSync(pathOf(code), "utf8"));
}

function status(codes) {
  const english = englishTable();
  for (const code of codes.length ? codes : presentCodes()) {
    const { missing, stale, unknown } = rowStatus(english, readRows(code).texts);
    console.log(`${code}: ${missing.length} missing, ${stale.length} stale, ${unknown.length} unknown`);
    for (const key of [...stale, ...unknown]) console.log(`  ${key}`);
  }
}

function todo(code, prefixes) {
  const english = englishTable();
  const { missing, stale } = rowStatus(english, readRows(code).texts);
  const wanted = [...missing, ...stale]
    .filter((key) => prefixes.length === 0 || prefixes.some((prefix) => key.startsWith(prefix)))
    .sort(byBytes);
  console.log(JSON.stringify(Object.fromEntries(wanted.map((key) => [key, english[key]])), null, 2));
}

function merge(code, files) {
  if (!Object.hasOwn(languages, code)) throw new Error(`${code} is not a language of the program`);
  const english = englishTable();
  const { texts } = readRows(code);
  let rejected = 0;
  for (const file of files)
    for (const [key, text] of Object.entries(JSON.parse(readFileSync(file, "utf8")))) {
      const problem = rowProblem(english, key, text);
      if (problem) {
        console.error(`${code} ${key}: ${problem}`);
        rejected += 1;
      } else texts[key] = { text, source: sourceDigest(english[key]) };
    }
  // Rows of keys that the English table has dropped go with them.
  for (const key of Object.keys(texts)) if (!Object.hasOwn(english, key)) delete texts[key];
  mkdirSync(folder, { recursive: true });
  writeFileSync(pathOf(code), serialise(languages[code], texts));
  const { missing, stale } = rowStatus(english, texts);
  console.log(`${code}: ${missing.length} missing, ${stale.length} stale, ${rejected} rejected`);
  return rejected === 0;
}

function check() {
  const english = englishTable();
  let failed = false;
  for (const code of presentCodes()) {
    const problems = fileProblems(english, code, readFileSync(pathOf(code), "utf8"));
    for (const problem of problems) console.error(`${code}.json ${problem}`);
    failed ||= problems.length > 0;
  }
  if (!failed) console.log(`Translations: ${presentCodes().length} languages complete and current`);
  return !failed;
}

if (process.argv[1] === import.meta.filename) {
  const [command, ...args] = process.argv.slice(2);
  const commands = {
    status: () => {
      status(args);
      return true;
    },
    todo: () => {
      todo(args[0], args.slice(1));
      return true;
    },
    merge: () => merge(args[0], args.slice(1)),
    check,
  };
  if (!Object.hasOwn(commands, command)) {
    console.error("Usage: translations.mjs status|todo|merge|check …");
    process.exit(2);
  }
  // Not process.exit: it would cut off what is still being written to a pipe.
  process.exitCode = commands[command]() ? 0 : 1;
}
