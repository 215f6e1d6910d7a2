#!/usr/bin/env bash
# Set-up, build, run and test on a Debian 12 machine.
#   tools/dev.sh run    install what is missing, build, start Kestrova from the built program folder
#   tools/dev.sh test   install what is missing, check the layout of the sources, build, run every test (ctest)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KESTROVA_BUILD_DIR:-$here/build}

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlcipher-dev sqlcipher libssl-dev
  libgtest-dev libgmock-dev
  libchm-dev fp-utils
  xvfb xauth xdotool x11-utils poppler-utils clang-format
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

case "${1:-}" in
  run)
    install_missing
    build_all
    exec "$build/program/Kestrova"
    ;;
  test)
    install_missing
    bash "$here/tools/check-format.sh"
    build_all
    export QT_QPA_PLATFORM=offscreen
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
      export XDG_RUNTIME_DIR=$(mktemp -d /tmp/kestrova-xdg.XXXXXX)
    fi
    cd "$build"
    ctest --output-on-failure -j "$(nproc)" --timeout 300
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
