#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its own figures, targets and ratios measured side by side.
# bench_program and bench_export_pdf start the real program under an X server of their own (xvfb-run). Not part
# of CI.
#   KESTROVA_BENCH_ONLY=<name>             runs that benchmark alone (bench_program, bench_lists, ...)
#   KESTROVA_BENCH_BASELINE=<folder>       bench_program also runs the program folder of another build (the one
#                                          before a change, built in a worktree of its own) in the same run, on a
#                                          copy of the same collection file
#   KESTROVA_BENCH_ARGS="<arguments>"      passed to each benchmark run
#   KESTROVA_BENCH_CPU=<n>                 the processor that the measured programs and the shell are pinned to
#                                          (default: the fastest this process may use, found by a short spin)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KESTROVA_BENCH_BUILD_DIR:-$here/build-bench}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVA_BENCH=ON >/dev/null
cmake --build "$build" -j "${KESTROVA_BENCH_JOBS:-4}"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export KESTROVA_PROGRAM_DIR="$build/program"
# The real program runs with a session bus, as on a desktop. Without one, the D-Bus library starts dbus-launch
# by forking the program a few seconds after its start; every page the program writes after that fork faults
# once, and the list opened next pays for the whole page cache (about 700 ms at 200,000 items here).
bus=()
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  if command -v dbus-run-session >/dev/null; then
    bus=(dbus-run-session --)
  else
    echo "bench/run.sh: no dbus-run-session (package dbus-daemon): the program's first lists will read high" >&2
  fi
fi
for b in "$build"/bench-bin/*; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  [ -z "${KESTROVA_BENCH_ONLY:-}" ] || [ "$name" = "$KESTROVA_BENCH_ONLY" ] || continue
  echo "== $name"
  if [ "$name" = bench_program ] || [ "$name" = bench_export_pdf ]; then
    "${bus[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" "$b" ${KESTROVA_BENCH_ARGS:-}
  else
    "$b" ${KESTROVA_BENCH_ARGS:-}
  fi
done
