#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game read over a real accessibility bus, as a screen reader reads it.

Run inside a session bus of its own (dbus-run-session): starts a virtual X server, the AT-SPI
bus on the session bus, and the game; reads the window, a frame named "Form1", and the board, a
table of 5 x 5 cells named by their tiles; slides a tile with an arrow key and reads the names
again. Exits 0 when all holds, 1 with the reason otherwise.
"""

import os
import subprocess
import sys
import time

TIMEOUT = 20


def fail(reason):
    print("FAIL:", reason, flush=True)
    sys.exit(1)


def wait_for(what, probe, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def bus_address():
    reply = subprocess.run(
        ["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply=literal",
         "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
        capture_output=True, text=True)
    return reply.stdout.strip() if reply.returncode == 0 else None


def descendants(accessible, depth=0):
    if accessible is None or depth > 6:
        return
    yield accessible
    for i in range(accessible.childCount):
        yield from descendants(accessible.getChildAtIndex(i), depth + 1)


def main():
    program = sys.argv[1]
    children = []
    try:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp"], stdout=subprocess.PIPE)
        children.append(xvfb)
        display = ":" + xvfb.stdout.readline().decode().strip()
        os.environ["DISPLAY"] = display
        os.environ.pop("XAUTHORITY", None)
        children.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher",
                                          "--launch-immediately"]))
        wait_for("the accessibility bus", bus_address)

        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        game = subprocess.Popen([program], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT)
        children.append(game)

        import pyatspi  # only once the bus is up: it connects as it is imported

        def find_frame():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                for j in range(app.childCount if app else 0):
                    window = app.getChildAtIndex(j)
                    if window and window.name == "Form1":
                        return window
            return None

        frame = wait_for("a window named Form1 on the bus", find_frame)
        expected = sorted(["blank"] + ["tile %d" % k for k in range(1, 25)])

        def cell_names(table):
            return [table.getAccessibleAt(r, c).name for r in range(5) for c in range(5)]

        # What a screen reader finds: the reason it is not what it should be, or the board's
        # table. The window's contents may come onto the bus a little after the window.
        def read_window():
            if frame.getRole() != pyatspi.ROLE_FRAME:
                return "the window is a %s, not a frame" % frame.getRoleName()
            everything = list(descendants(frame))
            names = [a.name for a in everything]
            for hidden in ("Testing", "Change Pic", "Whole picture"):
                if hidden in names:
                    return "the hidden %r is shown to a screen reader" % hidden
            for shown in ("New Game", "Close", "Show Pic"):
                if shown not in names:
                    return "%r is not on the bus; it holds %s" % (shown, names)
            tables = [a for a in everything if a.getRole() == pyatspi.ROLE_TABLE]
            if len(tables) != 1:
                return "%d tables on the bus" % len(tables)
            table = tables[0].queryTable()
            if (table.nRows, table.nColumns) != (5, 5):
                return "the board is %d x %d" % (table.nRows, table.nColumns)
            if sorted(cell_names(table)) != expected:
                return "the cells are named %s" % cell_names(table)
            return table

        found = [None]

        def window_read():
            found[0] = read_window()
            return not isinstance(found[0], str)

        deadline = time.monotonic() + TIMEOUT
        while not window_read() and time.monotonic() < deadline:
            time.sleep(0.1)
        if isinstance(found[0], str):
            fail(found[0])
        table = found[0]
        before = cell_names(table)
        print("dealt:", before, flush=True)

        blank = before.index("blank")
        tile = blank + 1 if blank % 5 < 4 else blank - 1
        key = "Left" if tile > blank else "Right"
        window_id = wait_for("the game's X window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Form1$"],
            capture_output=True, text=True).stdout.split())[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id, "key", key], check=True)
        after = list(before)
        after[blank], after[tile] = after[tile], after[blank]
        wait_for("the names after the slide, %s" % after, lambda: cell_names(table) == after)
        print("after", key + ":", cell_names(table), flush=True)
    finally:
        for child in reversed(children):
            child.terminate()
            try:
                child.wait(5)
            except subprocess.TimeoutExpired:
                child.kill()
    print("PASS", flush=True)


if __name__ == "__main__":
    main()
