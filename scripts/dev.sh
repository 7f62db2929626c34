#!/usr/bin/env bash
# One entry point for developers and CI: installs the Debian packages that
# are missing, then builds and starts Corvane ("start", the build's packages
# only) or builds and runs the whole test suite headless ("test", the test
# toolchain too).
set -euo pipefail
cd "$(dirname "$0")/.."

# What "start" needs to build the program in the release preset: the
# compiler and build tools, the libraries it links (Qt, OpenGL's headers for
# Qt's, SLEEF, FFmpeg's libraries for the animations), rsvg-convert for its
# icons and dpkg-buildflags for Debian's hardening flags. A library the
# program links goes here.
packages=(
  g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libsleef-dev
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev
  librsvg2-bin dpkg-dev
)

# What "test" adds: GoogleTest and Google Benchmark; clang for the
# sanitizer, fuzz and ThreadSanitizer builds and the code checks; the
# desktop entry, metainfo and Debian package checks; a virtual X server;
# the comma locales; the screen-reader test's AT-SPI and D-Bus; GNU parallel
# for the sweep test; Python for the documents' examples; QEMU for the
# emulated CPU.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  desktop-file-utils appstream file lintian
  xvfb xauth x11-utils
  locales
  python3 python3-pyatspi at-spi2-core dbus-daemon dbus-bin
  parallel qemu-user
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The tests of the decimal separator read real locales: one that writes a
# comma and one whose separator takes two bytes (U+066B). A fresh machine
# has neither until they are compiled.
test_locales=(de_DE ps_AF)

make_test_locales() {
  local source
  for source in "${test_locales[@]}"; do
    locale -a 2>/dev/null | grep -qix "$source\.utf-\?8" && continue
    echo "Compiling the $source.UTF-8 locale for the tests"
    as_root localedef -i "$source" -f UTF-8 "$source.UTF-8"
  done
}

start() {
  cmake --preset release >/dev/null
  cmake --build --preset release --target corvane
  exec build/release/ui/corvane
}

# Each libFuzzer target for a bounded time from the checked-in seeds. New
# inputs go to build/fuzz/corpus, so later runs start where this one ended;
# a crash or a failed check leaves its input in build/fuzz/artifacts.
# Inputs stay within 4 kB: the seeds of a million characters, which the test
# builds replay whole, would otherwise raise the limit to their own length
# and the fuzzer would run at a fifth of its speed.
fuzz_seconds=25
fuzz_max_len=4096

run_fuzzers() {
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
  mkdir -p build/fuzz/artifacts
  local target log
  for target in fuzz_set_para fuzz_number_format fuzz_run; do
    mkdir -p "build/fuzz/corpus/$target"
    log="build/fuzz/$target.log"
    if ! "build/fuzz/tests/fuzz/$target" -max_total_time="$fuzz_seconds" -timeout=10 \
      -max_len="$fuzz_max_len" \
      -error_exitcode=1 -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ \
      "build/fuzz/corpus/$target" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
      tail -n 40 "$log"
      echo "$target failed; its input is in build/fuzz/artifacts, the log in $log" >&2
      return 1
    fi
    echo "$target: $(grep -m1 '^Done' "$log")"
  done
}

# The engine tests once more on an emulated CPU without AVX, AVX2 or FMA
# (user-mode QEMU as a Nehalem): the generator's generic step, the
# movement's default build and the SSE2 trigonometry then run the pinned
# digests, which no AVX2 machine runs natively; the plot's tests likewise
# run the default build of its mapping. The emulator does not pass
# madvise's huge-page advice on to the kernel, whatever the CPU model, so the
# one test that looks for huge pages is left out there. Runs the dev build's
# test programs, so it comes after that build.
run_tests_emulated() {
  [ "$(uname -m)" = x86_64 ] || { echo "Not x86-64: no emulated run"; return 0; }
  echo "Engine, plot and landscape tests under qemu-x86_64 -cpu Nehalem"
  local cpu=(qemu-x86_64 -cpu Nehalem)
  "${cpu[@]}" build/dev/tests/engine/engine_tests \
    --gtest_brief=1 --gtest_filter='-Swarm.LargeArraysAskForHugePages'
  "${cpu[@]}" build/dev/tests/output/output_tests --gtest_brief=1 --gtest_filter='SwarmPlot.*:Landscape*'
  QT_QPA_PLATFORM=offscreen "${cpu[@]}" build/dev/tests/ui/ui_tests \
    --gtest_brief=1 --gtest_filter='PlotWidget*:DotCanvas*:PlotPicture*'
}

run_tests() {
  make_test_locales
  local jobs
  jobs=$(nproc)
  # The sanitizer suite and the fuzzers first, so the last line printed is
  # the main suite's summary.
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize
  ctest --preset sanitize -j "$jobs"

  run_fuzzers

  # The engine, controller and window tests under ThreadSanitizer, built by
  # clang. The preset's ignore_noninstrumented_modules leaves out reports
  # inside Qt, which is not built for the sanitizer; nothing of our own is
  # suppressed. The digest tests
  # repeat the thread-setting runs for bit equality, which the other builds
  # check; here they would only take minutes, so the preset leaves them out.
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan
  ctest --preset tsan -j "$jobs"

  cmake --preset dev >/dev/null
  cmake --build --preset dev
  run_tests_emulated
  ctest --preset dev -j "$jobs"
}

case "${1:-}" in
  start)
    install_missing "${packages[@]}"
    start
    ;;
  test)
    install_missing "${packages[@]}" "${test_packages[@]}"
    run_tests
    ;;
  *) echo "usage: $0 start|test" >&2; exit 2 ;;
esac
