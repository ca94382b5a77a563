#!/usr/bin/env bash
# A ThreadSanitizer build of the engine and its audio tests, beside the
# AddressSanitizer build of ./test: the SDL audio callback thread shares the
# sample queue with the thread that writes it, and this is where a race shows.
# Runs against a private PulseAudio server like ./test. Extra arguments go to
# CTest (for example -R SdlAudioDevice).
set -euo pipefail
cd "$(dirname "$0")/.."

# The tsan preset (CMakePresets.json): build/tsan.
build=build/tsan
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}" CCACHE_NOHASHDIR=1
fi
cmake --preset tsan >/dev/null
# The engine's tests and the tools that play through it.
cmake --build --preset tsan -j"$(nproc)" --target engine_tests tools_tests telvaro-cw

# shellcheck source=scripts/pulse-env.sh
source scripts/pulse-env.sh
trap pulse_stop EXIT
pulse_start || exit 1

find "$build/test-home" -mindepth 1 -maxdepth 1 -exec rm -rf {} + 2>/dev/null || true
ctest --preset tsan -j"$(nproc)" -R '^(engine/|tools/TelvaroCwAudio\.)' "$@"
