#!/usr/bin/env bash
# A ThreadSanitizer build of the engine and its audio tests, beside the
# AddressSanitizer build of ./test: the SDL audio callback thread shares the
# sample queue with the thread that writes it, and this is where a race shows.
# Runs against a private PulseAudio server like ./test. Extra arguments go to
# CTest (for example -R SdlAudioDevice).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/tsan
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}" CCACHE_NOHASHDIR=1
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DBUILD_TESTING=ON -DTELVARO_TSAN=ON "${launcher[@]}" >/dev/null
# The engine's tests and the tools that play through it.
mapfile -t targets < <(cd tests && ls engine/*_test.cpp tools/TelvaroCwAudio_test.cpp |
                       sed -e 's|/|_|' -e 's|\.cpp$||')
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" telvaro-cw

# shellcheck source=scripts/pulse-env.sh
source scripts/pulse-env.sh
trap pulse_stop EXIT
pulse_start || exit 1

ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -R '^(engine/|tools/TelvaroCwAudio)' "$@"
