#!/usr/bin/env bash
# Runs clang-tidy, with the checks in .clang-tidy, over the program's sources.
#
#   scripts/lint.sh                 every .cpp of engine, training, material,
#                                   shell, styles and tools
#   scripts/lint.sh --all           those, the tests and the benchmarks
#   scripts/lint.sh FILE...         just these files
#   LINT_BUILD=build/dev scripts/lint.sh
#                                   the compile commands of another tree
#
# 1. The compile commands come from a configured build tree (CMake writes
#    compile_commands.json into every tree; build/test by default), so each
#    file is read with the flags it is built with. Configure a tree first.
# 2. Headers are checked through the sources that include them; a finding in
#    a header is printed once, however many sources include it.
# 3. The findings go to stdout, then one count per check to stderr; the
#    script fails when there is any. It takes a few minutes on 2 processors
#    (LINT_JOBS sets how many clang-tidy run side by side).
set -euo pipefail
cd "$(dirname "$0")/.."

tidy=${CLANG_TIDY:-clang-tidy}
command -v "$tidy" >/dev/null || { echo "lint.sh: $tidy is missing (scripts/deps.sh installs it)" >&2; exit 2; }
build=${LINT_BUILD:-build/test}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint.sh: no $build/compile_commands.json; configure that tree first (see ./test)" >&2
  exit 2
fi

areas=('engine/*.cpp' 'training/*.cpp' 'material/*.cpp' 'shell/*.cpp' 'styles/*.cpp' 'tools/*.cpp')
if [ "${1:-}" = "--all" ]; then
  shift
  areas+=('tests/*.cpp' 'bench/*.cpp')
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  # Only what the tree compiles: the fuzz targets, say, are in it only when asked for.
  mapfile -t files < <(git ls-files -- "${areas[@]}" | while read -r f; do
                         grep -qF "\"$(pwd)/$f\"" "$build/compile_commands.json" && echo "$f"; done)
fi
[ ${#files[@]} -eq 0 ] && exit 0

out=$(mktemp)
trap 'rm -f "$out"' EXIT
# clang-tidy's own chatter ("N warnings generated", suppressed counts) goes to stderr.
printf '%s\0' "${files[@]}" |
  xargs -0 -P"${LINT_JOBS:-2}" -n4 "$tidy" -p "$build" --quiet 2>/dev/null >"$out" || true

# Each finding: its first line "file:line:col: warning: text [check]" and the
# lines after it up to the next finding; a finding seen before is left out.
awk -v root="$(pwd)/" '
  /^[^ ].*:[0-9]+:[0-9]+: (warning|error): / {
    sub("^" root, "")
    key = $0; keep = !(key in seen); seen[key] = 1
  }
  { if (keep) print }
' "$out" | tee "$out.shown"
counts=$(grep -oE '^[^ ].*:[0-9]+:[0-9]+: (warning|error): .*\[[a-z0-9.,-]+\]$' "$out.shown" |
           sed -E 's/.*\[([a-z0-9.,-]+)\]$/\1/' | sort | uniq -c | sort -rn || true)
rm -f "$out.shown"
if [ -n "$counts" ]; then
  echo "lint.sh: findings by check:" >&2
  echo "$counts" >&2
  exit 1
fi
echo "lint.sh: no findings in ${#files[@]} files" >&2
