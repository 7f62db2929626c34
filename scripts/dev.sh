#!/usr/bin/env bash
# One entry point for developers and CI: installs the Debian packages that
# are missing, then builds and starts Corvane ("start") or builds and runs
# the whole test suite headless ("test").
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  desktop-file-utils appstream dpkg-dev file xvfb xauth
)

install_missing() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

start() {
  cmake --preset release >/dev/null
  cmake --build --preset release --target corvane
  exec build/release/ui/corvane
}

run_tests() {
  local jobs
  jobs=$(nproc)
  # The sanitizer suite first, so the last line printed is the main suite's summary.
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize
  ctest --preset sanitize -j "$jobs"

  cmake --preset dev >/dev/null
  cmake --build --preset dev
  ctest --preset dev -j "$jobs"
}

install_missing
case "${1:-}" in
  start) start ;;
  test) run_tests ;;
  *) echo "usage: $0 start|test" >&2; exit 2 ;;
esac
