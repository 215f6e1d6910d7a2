#!/usr/bin/env bash
# Set-up, build, run and test on a Debian 12 machine.
#   tools/dev.sh run    install what is missing, build, start Kestrova from the built program folder
#   tools/dev.sh test   install what is missing, check the layout of the sources, build, run every test (ctest);
#                       meanwhile build the data layer, engine and form tests with AddressSanitizer and
#                       UndefinedBehaviorSanitizer (clang) in a second folder and run them: any finding fails
#                       the run. KESTROVA_SANITIZE=0 leaves the second pass out.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KESTROVA_BUILD_DIR:-$here/build}
asan_build=${KESTROVA_ASAN_BUILD_DIR:-$here/build-asan}

# What a run makes in /tmp (runtime folders, the sanitized pass's log) is removed when it ends, however it ends,
# once the work still running (the sanitized pass, a build or test pass) has been ended, each process group whole.
# A runtime folder given from outside is left alone.
made=()
asan_pid=
work_pid=
# Ends the process group $1 and waits, ten seconds at most, until none of its processes is left: a test still
# ending could otherwise make its runtime folder again after it has been removed.
end_group() {
  kill -- -"$1" 2>/dev/null || return 0
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    kill -0 -- -"$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- -"$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
clean_up() {
  if [ -n "$work_pid" ]; then end_group "$work_pid"; fi
  if [ -n "$asan_pid" ]; then end_group "$asan_pid"; fi
  if ((${#made[@]})); then rm -rf "${made[@]}"; fi
}
trap clean_up EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# Runs "$@" in a process group of its own and waits for it. bash runs a trap only once the command it waits for
# has ended, but it breaks off a wait for a background job at once: a signal ends the run, and the work, now.
in_group() {
  set -m
  "$@" &
  work_pid=$!
  set +m
  local status=0
  wait "$work_pid" || status=$?
  work_pid=
  return "$status"
}

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlcipher-dev sqlcipher libssl-dev
  libgtest-dev libgmock-dev
  libchm-dev fp-utils clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils poppler-utils clang-format acl
  fonts-dejavu-core fonts-liberation fonts-comic-neue
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build_all() {
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)"
}

# The sanitized build: clang (its checks include offsets added to null pointers), -O1 with line tables for
# the reports, only the tests that KESTROVA_SANITIZE keeps.
build_sanitized() {
  CC=clang CXX=clang++ cmake -S "$here" -B "$asan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DKESTROVA_SANITIZE=ON >/dev/null
  cmake --build "$asan_build" -j "$(nproc)"
}

run_tests() {
  cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 300
}

run_sanitized() {
  # Every finding ends the process with an error, so the test fails.
  export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=0
  export LSAN_OPTIONS=suppressions=$here/tools/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  (cd "$asan_build" && ctest --output-on-failure -j "$(nproc)" --timeout 300)
}

case "${1:-}" in
  run)
    install_missing
    build_all
    exec "$build/program/Kestrova"
    ;;
  test)
    install_missing
    bash "$here/tools/check-format.sh"
    export QT_QPA_PLATFORM=offscreen
    # The sanitized build and its tests go on beside the first build and its tests, so the whole run waits
    # for the longer of the two rather than for both; their output follows the first pass's. They run at a lower
    # priority: the first pass, whose end-to-end tests wait on their windows more than they compute, is done
    # first, and the sanitized pass takes every processor the first pass leaves idle, and all of them once it
    # has ended, rather than the two sharing the processors until both end late.
    sanitize=${KESTROVA_SANITIZE:-1}
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
      XDG_RUNTIME_DIR=$(mktemp -d /tmp/kestrova-xdg.XXXXXX)
      made+=("$XDG_RUNTIME_DIR")
      export XDG_RUNTIME_DIR
    fi
    if [ "$sanitize" != 0 ]; then
      asan_log=$(mktemp /tmp/kestrova-asan.XXXXXX)
      made+=("$asan_log")
      # A runtime folder of its own: no instance lock or socket shared with the first pass.
      asan_runtime=$(mktemp -d /tmp/kestrova-xdg.XXXXXX)
      made+=("$asan_runtime")
      set -m # a process group of its own, ended whole if this run stops first
      (
        renice -n 10 -p "$BASHPID" >/dev/null
        build_sanitized
        export XDG_RUNTIME_DIR=$asan_runtime
        run_sanitized
      ) >"$asan_log" 2>&1 &
      asan_pid=$!
      set +m
    fi
    in_group build_all
    in_group run_tests
    if [ "$sanitize" != 0 ]; then
      echo "== sanitized build and tests (address, undefined) =="
      status=0
      wait "$asan_pid" || status=$?
      asan_pid=
      cat "$asan_log"
      if [ "$status" != 0 ]; then
        echo "the sanitized pass failed" >&2
        exit 1
      fi
    fi
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
