#!/usr/bin/env bash
# The code checks of the test command, for our own sources only.
#   check_code.sh format          fails when clang-format would change a file
#   check_code.sh tidy            fails on any clang-tidy warning, building the
#                                 tidy preset (build/tidy)
#   check_code.sh layers          fails when a layer includes one above it, or
#                                 Qt outside ui/
#   check_code.sh fix             reformats every file in place
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

folders=()
for folder in engine control output cli ui tests bench; do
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

# The tidy preset runs clang-tidy beside the compiler on every file it
# builds (CMAKE_CXX_CLANG_TIDY); Ninja checks a file again only when it or
# a header it reads changes. A change of the checks or of the tool is not
# in Ninja's view, so it starts the build afresh.
check_tidy() {
  local build=build/tidy stamp
  command -v clang-tidy-14 >/dev/null ||
    { echo "check_code.sh: clang-tidy-14 is not installed (Debian package clang-tidy)" >&2; return 1; }
  stamp=$({ clang-tidy-14 --version; cat .clang-tidy; } | sha256sum | cut -d' ' -f1)
  cmake --preset tidy >/dev/null
  if [ "$(cat "$build/clang-tidy-checks" 2>/dev/null)" != "$stamp" ]; then
    cmake --build --preset tidy --target clean >/dev/null
    echo "$stamp" >"$build/clang-tidy-checks"
  fi
  if ! cmake --build --preset tidy; then
    echo "clang-tidy found warnings; each failed file above shows them" >&2
    return 1
  fi
  echo "clang-tidy: every file of the tidy build is clean"
}

# The layers and what each may include: engine <- output <- control <- cli <- ui,
# and Qt in ui/ (and the window's tests) alone; the tests own their fixtures
# and never include bench/. A quoted include names its folder from the top.
declare -A layer_may_include=(
  [engine]="engine"
  [output]="engine output"
  [control]="engine output control"
  [cli]="engine output control cli"
  [ui]="engine output control cli ui"
  [tests]="engine output control cli ui tests"
)

check_layers() {
  local layer hit where text status=0
  local include='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^/">]*)'
  for layer in "${!layer_may_include[@]}"; do
    [ -d "$layer" ] || continue
    while IFS= read -r hit; do
      where=${hit%%:[[:space:]#]*}
      text=${hit#"$where":}
      [[ $text =~ $include ]] || continue
      if [ "${BASH_REMATCH[1]}" = '"' ]; then
        [[ " ${layer_may_include[$layer]} " == *" ${BASH_REMATCH[2]} "* ]] && continue
        echo "$where: $layer/ may include only ${layer_may_include[$layer]}: $text" >&2
      else
        # Qt's headers: <QString>, <QtGui/qrgb.h> and <qstring.h>, not <queue>.
        [[ $layer == ui || $layer == tests || ! ${BASH_REMATCH[2]} =~ ^(Q|q.*\.h$) ]] && continue
        echo "$where: Qt belongs to ui/ alone: $text" >&2
      fi
      status=1
    done < <(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include' "$layer")
  done
  ((status == 0)) || echo "check_code.sh: includes point up the layers (engine <- output <- control <- cli <- ui)" >&2
  return "$status"
}

case "${1:-}" in
  format) check_format ;;
  layers) check_layers ;;
  tidy) check_tidy ;;
  fix) fix_format ;;
  *)
    echo "usage: $0 format | tidy | layers | fix" >&2
    exit 2
    ;;
esac
