#!/usr/bin/env bash
# Time to the first shown window and peak memory, Corvane against a bare Qt
# window of the same size, taken alternately in one run; medians of the
# repetitions and their ratios.
#
#   bench/startup_memory.sh [build-dir] [repetitions]
#
# build-dir holds bench/corvane_launcher and bench/bare_window (default
# build/release); repetitions defaults to 9. The platform is Qt's choice:
# the X display in DISPLAY, or set QT_QPA_PLATFORM=offscreen, or run the
# script under xvfb-run -a. Peak memory is /usr/bin/time's "Maximum resident
# set size" (Debian package time).
set -euo pipefail

build=${1:-build/release}
reps=${2:-9}
launcher=$build/bench/corvane_launcher
bare=$build/bench/bare_window
for program in "$launcher" "$bare"; do
  if [ ! -x "$program" ]; then
    echo "startup_memory.sh: no $program; build the bench targets first" >&2
    exit 2
  fi
done
if [ ! -x /usr/bin/time ]; then
  echo "startup_memory.sh: /usr/bin/time is missing (apt-get install time)" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One launch: milliseconds from just before the launch to the first expose,
# and the peak resident set in kB.
measure() {
  local out="$work/out" times="$work/time" start exposed rss
  start=$(date +%s%N)
  # A launch that hangs fails the run rather than stalling it.
  if ! timeout 150 /usr/bin/time -v "$@" >"$out" 2>"$times"; then
    echo "startup_memory.sh: $* failed or hung" >&2
    cat "$out" "$times" >&2
    exit 1
  fi
  exposed=$(awk '/^exposed_ns/ {print $2}' "$out")
  rss=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$times")
  if [ -z "$exposed" ] || [ -z "$rss" ]; then
    echo "startup_memory.sh: $* reported no shown window" >&2
    cat "$out" "$times" >&2
    exit 1
  fi
  echo "$(((exposed - start) / 1000)) $rss"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

: >"$work/corvane"
: >"$work/bare"
: >"$work/label"
# A first launch of each warms the disk cache and is not counted.
measure "$launcher" >/dev/null
measure "$bare" >/dev/null
measure "$bare" --label >/dev/null
for ((r = 0; r < reps; r++)); do
  measure "$launcher" >>"$work/corvane"
  measure "$bare" >>"$work/bare"
  measure "$bare" --label >>"$work/label"
done

# Memory after a run: the defaults (40 x 2), and a swarm of a million
# coordinates, whose growth should be the engine's arrays alone.
: >"$work/run_small"
: >"$work/run_large"
for ((r = 0; r < 3; r++)); do
  measure "$launcher" --run 40 2 100 >>"$work/run_small"
  measure "$launcher" --run 10000 100 5 >>"$work/run_large"
done

col() { awk -v c="$1" '{print $c}' "$2" | median; }
corvane_ms=$(awk '{print $1 / 1000}' "$work/corvane" | median)
bare_ms=$(awk '{print $1 / 1000}' "$work/bare" | median)
corvane_kb=$(col 2 "$work/corvane")
bare_kb=$(col 2 "$work/bare")
label_ms=$(awk '{print $1 / 1000}' "$work/label" | median)
label_kb=$(col 2 "$work/label")
small_kb=$(col 2 "$work/run_small")
large_kb=$(col 2 "$work/run_large")

platform=${QT_QPA_PLATFORM:-${DISPLAY:+xcb (DISPLAY=$DISPLAY)}}
echo "platform ${platform:-Qt default}, $reps launches each, alternately, medians"
echo
printf '%-44s %14s %14s\n' "" "first shown ms" "peak RSS MB"
awk -v ms="$corvane_ms" -v kb="$corvane_kb" 'BEGIN {printf "%-44s %14.1f %14.1f\n", "Corvane (launcher, quits once shown)", ms, kb / 1024}'
awk -v ms="$bare_ms" -v kb="$bare_kb" 'BEGIN {printf "%-44s %14.1f %14.1f\n", "bare Qt window of the same size", ms, kb / 1024}'
awk -v a="$corvane_ms" -v b="$bare_ms" -v c="$corvane_kb" -v d="$bare_kb" \
  'BEGIN {printf "%-44s %13.2fx %13.2fx   (goals 1.3x and 1.2x)\n", "ratio", a / b, c / d}'
echo
# Qt loads its font system (fontconfig, FreeType, a font) for the first text
# a window shows; this yardstick has paid for that too.
awk -v ms="$label_ms" -v kb="$label_kb" 'BEGIN {printf "%-44s %14.1f %14.1f\n", "bare window with one text label", ms, kb / 1024}'
awk -v a="$corvane_ms" -v b="$label_ms" -v c="$corvane_kb" -v d="$label_kb" \
  'BEGIN {printf "%-44s %13.2fx %13.2fx\n", "ratio to it", a / b, c / d}'
echo
awk -v kb="$small_kb" -v r="$bare_kb" 'BEGIN {printf "%-44s %29.1f   (%.2fx the bare window)\n", "Corvane after 100 generations at the defaults", kb / 1024, kb / r}'
awk -v kb="$large_kb" 'BEGIN {printf "%-44s %29.1f\n", "Corvane after 5 generations at 10000 x 100", kb / 1024}'
# 12 bytes per coordinate (position, velocity, personal best), 16 per
# particle (fitness, best value) and the ring's 2-byte entries.
awk -v a="$small_kb" -v b="$large_kb" 'BEGIN {
  arrays = (12 * 10000 * 100 + 16 * 10000 + 2 * (2 * 10000 + 1)) / 1024
  printf "%-44s %29.1f   (the engine arrays: %.1f MB)\n", "growth", (b - a) / 1024, arrays / 1024 }'
