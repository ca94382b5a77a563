#!/usr/bin/env bash
# Formats the C++ sources with clang-format and the layout in .clang-format.
#
#   scripts/format.sh            formats every file in place
#   scripts/format.sh --check    changes nothing; lists the files whose layout
#                                differs and fails when there is one
#   scripts/format.sh FILE...    formats just these files
#
# 1. The files are the C++ sources git tracks (*.cpp, *.h), so build trees,
#    moc's and rcc's output and anything else generated are never touched.
# 2. Files listed in `keep` below keep their own layout (none today: the tree
#    holds no third-party or generated source; put such files there).
# 3. clang-format runs on a few files at a time, on two processors.
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-clang-format}
command -v "$format" >/dev/null || { echo "format.sh: $format is missing (scripts/deps.sh installs it)" >&2; exit 2; }

keep=()

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi
selected=()
for f in "${files[@]}"; do
  skip=0
  for k in "${keep[@]}"; do
    [ "$f" = "$k" ] && skip=1
  done
  [ "$skip" = 0 ] && selected+=("$f")
done
[ ${#selected[@]} -eq 0 ] && exit 0

if [ "$check" = 1 ]; then
  # One line per file whose layout differs.
  differs=$(printf '%s\0' "${selected[@]}" | xargs -0 -P2 -n16 sh -c '
    for f; do "$0" --style=file "$f" | cmp -s "$f" - || echo "$f"; done' "$format")
  if [ -n "$differs" ]; then
    echo "$differs"
    echo "format.sh: $(echo "$differs" | wc -l) files differ from .clang-format" >&2
    exit 1
  fi
  exit 0
fi
printf '%s\0' "${selected[@]}" | xargs -0 -P2 -n16 "$format" --style=file -i
