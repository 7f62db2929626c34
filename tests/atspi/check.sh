#!/usr/bin/env bash
# Runs listener.py, which starts Corvane with Qt's AT-SPI bridge on and
# listens to it as a screen reader would, on a virtual X server. Run it inside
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
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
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
# The listener starts the program, in the scratch folder, where the report
# of the run goes. Debian's python3, where the AT-SPI bindings are installed.
/usr/bin/python3 "$here/listener.py" "$program" "$scratch"
# The run that was heard ending did end: its report is there.
grep -q '^Iter: 5 ' "$scratch/psoutfil.txt" || { echo "FAIL: no report of the run" >&2; exit 1; }
