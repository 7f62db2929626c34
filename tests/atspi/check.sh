#!/usr/bin/env bash
# Starts Corvane on a virtual X server with Qt's AT-SPI bridge on and runs
# listener.py against it, as a screen reader would listen. Run it inside
# dbus-run-session, which gives the accessibility bus a session of its own.
#
# usage: check.sh PROGRAM SCRATCH_DIR
#
# To check by hand with Orca: start Corvane in a desktop session with Orca
# running, Tab round the window, press Set Para. and Run, and listen for each
# control's name, the plot's description, the focus going from Run to Pause
# and to Set Para. at the end, and the window's description of how it ended.
set -euo pipefail

program=$(realpath "$1")
scratch=$2
here=$(dirname "$0")
rm -rf "$scratch"
mkdir -p "$scratch"

Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" \
  >"$scratch/xvfb.log" 2>&1 &
pids=($!)
# The program goes before its X server.
trap 'for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done' EXIT
for _ in $(seq 300); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$scratch/display")

# The accessibility bus and its registry, started on demand, synthesise keys
# on this display. Qt looks for the bus once, at start-up; asking for it
# starts it.
dbus-update-activation-environment DISPLAY
for _ in $(seq 300); do
  dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 && break
  sleep 0.1
done
# The report of the run goes to the program's working directory.
(cd "$scratch" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb exec "$program") \
  >"$scratch/program.log" 2>&1 &
pids+=($!)
# Debian's python3, where the AT-SPI bindings are installed.
/usr/bin/python3 "$here/listener.py"
# The run that was heard ending did end: its report is there.
grep -q '^Iter: 5 ' "$scratch/psoutfil.txt" || { echo "FAIL: no report of the run" >&2; exit 1; }
