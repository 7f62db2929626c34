"""What a screen reader hears of Corvane, through the AT-SPI bus.

Drives the running program with key presses synthesised by the AT-SPI
registry and checks the events the bridge delivers: the window as a frame
named Corvane, the plot's description, the focus moving from control to
control through a whole run, and the end of the run announced.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# Generous: the test suite runs beside compilers and clang-tidy.
TIMEOUT_S = 30

events = []  # every event heard, in order
cursor = 0  # where the next wait starts looking


def note(event):
    try:
        source = event.source
        events.append((event.type, source.getRoleName(), source.name, source.description))
    except Exception as error:  # kept, so a failure shows what went wrong
        events.append((event.type, "unreadable", str(error), ""))


def pump(seconds):
    end = time.time() + seconds
    context = GLib.MainContext.default()
    while time.time() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def wait_for(matches, what):
    """Pumps events until one after the last match matches, and returns it."""
    global cursor
    end = time.time() + TIMEOUT_S
    while time.time() < end:
        for i in range(cursor, len(events)):
            if matches(events[i]):
                cursor = i + 1
                return events[i]
        pump(0.05)
    sys.exit(f"FAIL: never heard {what}; last events: {events[-8:]}")


def check(condition, message):
    if not condition:
        sys.exit(f"FAIL: {message}")


def find_application():
    end = time.time() + TIMEOUT_S
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name.lower() == "corvane" and app.childCount > 0:
                return app
        time.sleep(0.1)
    names = [app.name for app in pyatspi.Registry.getDesktop(0) if app is not None]
    sys.exit(f"FAIL: corvane never appeared on the accessibility bus, only {names}")


KEYSYMS = {"Tab": 0xFF09, "space": 0x20, "Return": 0xFF0D, "Down": 0xFF54, "5": 0x35}


def press(key):
    pyatspi.Registry.generateKeyboardEvent(KEYSYMS[key], None, pyatspi.KEY_SYM)


def start_program(program, folder):
    """Started only once the listeners are registered: Qt's bridge asks the
    registry at start-up which events anyone listens to, and a later
    registration may reach it late or not at all."""
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    log = open(os.path.join(folder, "program.log"), "w")
    return subprocess.Popen([program], cwd=folder, env=environment, stdout=log, stderr=log)


def main():
    program, folder = sys.argv[1], sys.argv[2]
    for kind in ("focus:", "object:property-change:accessible-description"):
        pyatspi.Registry.registerEventListener(note, kind)
    pump(0.2)
    running = start_program(program, folder)
    try:
        listen()
    finally:
        running.terminate()
        running.wait()


def listen():
    frame = find_application()[0]
    check(frame.getRoleName() == "frame", f"the window is a {frame.getRoleName()}, not a frame")
    check(frame.name == "Corvane", f"the window is named {frame.name!r}")
    plot = next(child for child in frame if child is not None and child.name == "Swarm plot")
    check(plot.getRoleName() == "image", f"the plot is a {plot.getRoleName()}")
    for words in ("first two coordinates", "red", "yellow", "white"):
        check(words in plot.description, f"the plot's description lacks {words!r}")

    # From Set Para. round the Tab order to the generation limit, a five
    # into it, on to the list and back to Set Para.; then Set Para., Run.
    steps = [("Tab", "Swarm plot"), ("Tab", "Exit"), ("Tab", "About"), ("Tab", "Popu. Size"),
             ("Tab", "Dimension"), ("Tab", "Glo/Loc"), ("Tab", "Min Error"),
             ("Tab", "Max. Vel."), ("Tab", "Max. Pos."), ("Tab", "Max. No. Iter"),
             ("5", None), ("Tab", "Inertia Wei."), ("Tab", "Output File"), ("Tab", "Fun. Type"),
             ("Down", "Rosenbrock"), ("Tab", "Set Para."), ("space", "Run"),
             ("Return", "Pause")]
    # Keys go to the window once it is active, with the focus on Set Para.
    set_para = next(child for child in frame if child is not None and child.name == "Set Para.")
    end = time.time() + TIMEOUT_S
    while not (frame.getState().contains(pyatspi.STATE_ACTIVE)
               and set_para.getState().contains(pyatspi.STATE_FOCUSED)):
        check(time.time() < end, "the window never became active with the focus on Set Para.")
        pump(0.1)
    pump(0.3)
    start = len(events)
    global cursor
    cursor = start
    for key, name in steps:
        press(key)
        if name is None:
            pump(0.3)
            continue
        wait_for(lambda e, n=name: e[0].startswith("focus:") and e[2] == n,
                 f"the focus on {name!r} after {key}")

    # Five generations later the run ends by itself.
    ended = wait_for(lambda e: e[0] == "object:property-change:accessible-description"
                     and e[1] == "frame" and "ended" in e[3], "the end of the run")
    check("generation 5" in ended[3], f"the end is told as {ended[3]!r}")
    pump(0.5)
    heard = [f"{e[2]} ({e[1]})" for e in events[start:] if e[0].startswith("focus:")]
    check(heard[-1] == "Set Para. (push button)", f"after the run the focus is on {heard[-1]}")
    check("Swarm plot (image)" not in heard[1:], f"the focus passed the plot: {heard}")
    print("heard: " + ", ".join(heard))
    print("told: " + ended[3])


main()
