// Packs every file below a folder into a C++ table of `EmbeddedFile` (src/base/embedded.h).
// Usage: embed.mjs FOLDER FUNCTION OUTPUT.cpp

import { createHash } from "node:crypto";
import { readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join, sep } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const [folder, functionName, output] = process.argv.slice(2);

// The two highest qualities take twenty times as long for a tenth less.
const params = { [constants.BROTLI_PARAM_QUALITY]: 9, [constants.BROTLI_PARAM_LGWIN]: 22 };

const files = readdirSync(folder, { recursive: true })
  .filter((path) => statSync(join(folder, path)).isFile())
  .map((path) => path.replaceAll(sep, "/"))
  .sort()
  .map((path, index) => {
    const bytes = readFileSync(join(folder, path));
    const digest = createHash("sha256").update(bytes).digest("hex");
    return {
      data: `const unsigned char packed_${index}[] = {${brotliCompressSync(bytes, { params }).join(",")}};`,
      row: `{${JSON.stringify(path)}, "${digest}", ${bytes.length}, packed_${index}},`,
    };
  });

writeFileSync(
  output,
  `#include "base/embedded.h"

namespace bw {
namespace {
${files.map((file) => file.data).join("\n")}
}

std::span<const EmbeddedFile> ${functionName}() {
static constexpr EmbeddedFile files[] = {
${files.map((file) => file.row).join("\n")}
};
return files;
}
}
`,
);
