#!/usr/bin/env bash
# Runs cppcheck over the tree; fails on any finding not listed, with its
# reason, in scripts/cppcheck.supp. ./test runs it.
#
# 1. The program's sources (engine, training, material, shell, styles, tools)
#    are checked for faults, for what runs slowly or differs between
#    platforms, and for style; the tests and benchmarks for the first three.
# 2. Only the tree's own headers are read (-I .), not Qt's or the system's:
#    cppcheck knows Qt's names from its library file, and the run takes
#    seconds instead of minutes.
# 3. Results are kept in build/cppcheck, so a second run rechecks only the
#    files that changed.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v cppcheck >/dev/null || { echo "cppcheck.sh: cppcheck is missing (scripts/deps.sh installs it)" >&2; exit 2; }

jobs=${CPPCHECK_JOBS:-2}
common=(--std=c++20 --platform=unix64 --inline-suppr --error-exitcode=1 -q -j"$jobs"
        --suppressions-list=scripts/cppcheck.supp
        --template='{file}:{line}: {severity}: {message} [{id}]')
status=0
mkdir -p build/cppcheck/program build/cppcheck/tests
cppcheck "${common[@]}" --cppcheck-build-dir=build/cppcheck/program --library=qt \
         --enable=warning,style,performance,portability -I . \
         engine training material shell styles tools || status=1
cppcheck "${common[@]}" --cppcheck-build-dir=build/cppcheck/tests --library=qt --library=googletest \
         --enable=warning,performance,portability -I . -I tests \
         tests bench || status=1
exit $status
