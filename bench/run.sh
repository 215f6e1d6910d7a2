#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its own figures and ratios measured side by side.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KESTROVA_BENCH_BUILD_DIR:-$here/build-bench}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVA_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export KESTROVA_PROGRAM_DIR="$build/program"
for b in "$build"/bench-bin/*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
