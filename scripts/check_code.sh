#!/usr/bin/env bash
# The code checks of the test command, for our own sources only.
#   check_code.sh format          fails when clang-format would change a file
#   check_code.sh tidy [build]    fails on any clang-tidy warning; build holds
#                                 compile_commands.json (default build/dev)
#   check_code.sh fix             reformats every file in place
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

folders=()
for folder in engine control output ui tests bench; do
  [ -d "$folder" ] && folders+=("$folder")
done

# Debian's versioned tools first: the style and the checks are pinned to 14.
tool() {
  local name
  for name in "$1-14" "$1"; do
    if command -v "$name" >/dev/null; then
      echo "$name"
      return
    fi
  done
  echo "check_code.sh: $1 is not installed (Debian package $1)" >&2
  return 1
}

sources() {
  find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z
}

check_format() {
  local clang_format
  clang_format=$(tool clang-format)
  if ! sources | xargs -0 "$clang_format" --dry-run --Werror; then
    echo "Formatting differs; scripts/check_code.sh fix applies the style." >&2
    return 1
  fi
}

fix_format() {
  local clang_format
  clang_format=$(tool clang-format)
  sources | xargs -0 "$clang_format" -i
}

check_tidy() {
  local build=${1:-build/dev} clang_tidy jobs filter out
  clang_tidy=$(tool clang-tidy)
  if [ ! -f "$build/compile_commands.json" ]; then
    echo "check_code.sh: no $build/compile_commands.json; configure that build first" >&2
    return 1
  fi
  # The translation units of our folders; the build tree's generated files
  # and the system's headers are not ours to fix.
  local prefix units=()
  prefix=$(printf '%s|' "${folders[@]}")
  mapfile -t units < <(grep -o '"file": "[^"]*"' "$build/compile_commands.json" |
    sed 's/^"file": "//; s/"$//' |
    grep -E "^$root/(${prefix%|})/" | sort -u)
  if [ "${#units[@]}" -eq 0 ]; then
    echo "check_code.sh: $build/compile_commands.json lists none of our sources" >&2
    return 1
  fi
  filter="^$(printf '%s' "$root" | sed 's/[][\.*^$+?(){}|]/\\&/g')/(${prefix%|})/"
  jobs=$(nproc)
  out=$(mktemp -d)
  trap 'rm -rf "$out"' RETURN

  # A unit that passed is not checked again until it, one of our headers,
  # the build's flags, the checks or the tool change. System headers are
  # left out of the key; after a Qt or GoogleTest upgrade, removing the
  # folder has everything checked again.
  local cache=$build/clang-tidy-passed common
  mkdir -p "$cache"
  common=$({
    "$clang_tidy" --version
    cat .clang-tidy "$build/compile_commands.json"
    find "${folders[@]}" -type f -name '*.h' -print0 | sort -z | xargs -0 cat
  } | sha256sum | cut -d' ' -f1)

  # One output file per unit, printed whole afterwards, so parallel runs do
  # not interleave their messages.
  local status=0
  printf '%s\0' "${units[@]}" |
    xargs -0 -P "$jobs" -I{} sh -c '
      key=$( { printf "%s\n%s\n" "$6" "$5"; cat "$5"; } | sha256sum | cut -d" " -f1)
      echo "$key" >"$1/$(printf "%s" "$5" | tr / _).key"
      [ -f "$7/$key" ] && exit 0
      log="$1/$(printf "%s" "$5" | tr / _).log"
      if "$2" -p "$3" --quiet --warnings-as-errors="*" --header-filter="$4" "$5" >"$log" 2>&1; then
        touch "$7/$key"
      else
        echo "$5" >"$log.failed"
        exit 1
      fi' \
      sh "$out" "$clang_tidy" "$build" "$filter" {} "$common" "$cache" || status=$?
  # Only this run's results are kept.
  local stamp
  for stamp in "$cache"/*; do
    [ -e "$stamp" ] || continue
    grep -qxF "$(basename "$stamp")" "$out"/*.key || rm -f "$stamp"
  done
  local log
  for log in "$out"/*.log; do
    [ -f "$log.failed" ] || continue
    grep -vE '^[0-9]+ (warning|error)s? (and [0-9]+ (warning|error)s? )?generated\.$' "$log" || true
  done
  if [ "$status" -ne 0 ]; then
    echo "clang-tidy found warnings in $(cat "$out"/*.failed | wc -l) of ${#units[@]} files:" >&2
    cat "$out"/*.failed | sed "s|^$root/|  |" >&2
    return 1
  fi
  local checked
  checked=$(find "$out" -name '*.log' | wc -l)
  echo "clang-tidy: ${#units[@]} files clean ($checked checked now, the rest unchanged since they passed)"
}

case "${1:-}" in
  format) check_format ;;
  tidy) check_tidy "${2:-}" ;;
  fix) fix_format ;;
  *)
    echo "usage: $0 format | tidy [build-dir] | fix" >&2
    exit 2
    ;;
esac
