#!/usr/bin/env bash
# valgrind memcheck over the plain C++ suites (engine, output, control) of a
# dev build; fails on any memory error or definite leak. Optional and not
# part of the test command: it takes minutes rather than seconds.
#
#   ./scripts/valgrind.sh [build-dir]     (default build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/dev}

if ! command -v valgrind >/dev/null; then
  echo "valgrind is not installed (sudo apt-get install valgrind)" >&2
  exit 2
fi

cmake --preset dev -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target engine_tests output_tests control_tests cli_tests

status=0
for suite in engine/engine_tests output/output_tests control/control_tests cli/cli_tests; do
  start=$SECONDS
  if valgrind --tool=memcheck --error-exitcode=1 --leak-check=full \
    --errors-for-leak-kinds=definite --track-origins=yes --quiet \
    "$build_dir/tests/$suite" --gtest_brief=1; then
    echo "$suite: clean, $((SECONDS - start)) s"
  else
    echo "$suite: valgrind found errors, $((SECONDS - start)) s" >&2
    status=1
  fi
done
exit "$status"
