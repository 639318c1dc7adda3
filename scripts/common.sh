# Sourced by the other scripts: strict mode, the project's root as the folder, and our own Node if there is one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
export PATH="$PWD/.cache/node/bin:$PWD/node_modules/.bin:$PATH"

announce() { printf '\n== %s\n' "$*"; }

cpp_sources() { find src tests \( -name '*.cpp' -o -name '*.h' \) -print0; }

# BRINDLEWHARF_JOBS caps the compile and test jobs, for machines that several builds share.
jobs() { echo "${BRINDLEWHARF_JOBS:-$(nproc)}"; }
