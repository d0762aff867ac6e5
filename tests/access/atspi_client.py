"""The AT-SPI client of the accessibility test: reads the grid of tavogrid-access-peer
the way a screen reader does (pyatspi over the accessibility bus), presses keys with
xdotool and checks what it is told. Exits 0 when every check holds, 1 otherwise."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

failures = []
checks = [0]


def check(what, got, want):
    checks[0] += 1
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def pump(seconds):
    ctx = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while ctx.pending():
            ctx.iteration(False)
        time.sleep(0.02)


def find_table(deadline):
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None or "tavogrid-access-peer" not in (app.name or ""):
                continue
            table = pyatspi.findDescendant(app, lambda a: a is not None and a.getRole() == pyatspi.ROLE_TABLE)
            if table is not None:
                return table
        time.sleep(0.2)
    return None


def main():
    table = find_table(time.time() + 20)
    if table is None:
        print("no table found on the accessibility bus")
        return 1
    t = table.queryTable()
    check("rows", t.nRows, 9)
    check("columns", t.nColumns, 5)
    check("cell A1", t.getAccessibleAt(0, 0).name, "甲")
    check("cell B3", t.getAccessibleAt(2, 1).name, "123.45")
    check("empty cell", t.getAccessibleAt(5, 4).name, "空")
    check("B3 description", t.getAccessibleAt(2, 1).description, "数值, 两位小数")
    check("column header", t.getColumnDescription(1), "B")
    check("row header", t.getRowDescription(2), "3")
    check("merged extent", (t.getRowExtentAt(3, 2), t.getColumnExtentAt(3, 2)), (2, 2))
    check("merged name", t.getAccessibleAt(4, 3).name, "合并")
    selected = sorted((r, c) for r in range(4) for c in range(4)
                      if t.getAccessibleAt(r, c).getState().contains(pyatspi.STATE_SELECTED))
    check("selected cells", selected, [(0, 0), (0, 1), (1, 0), (1, 1)])

    focused = []

    def on_focus(event):
        if event.detail1 == 1 and event.source is not None and event.source.getRole() == pyatspi.ROLE_TABLE_CELL:
            focused.append(event.source.name)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    win = subprocess.run(["xdotool", "search", "--name", "TavoGrid AT-SPI"], capture_output=True, text=True,
                         timeout=10).stdout.split()
    if not win:
        failures.append("xdotool found no window")
    else:
        subprocess.run(["xdotool", "windowfocus", "--sync", win[0]], timeout=10)
        pump(0.5)
        subprocess.run(["xdotool", "key", "--window", win[0], "Down"], timeout=10)
        pump(1.5)
        check("focus after Down", focused[-1:] if focused else focused, ["乙"])
        # Edit A2: F2, type, Enter; the cell's name is the new text.
        subprocess.run(["xdotool", "key", "--window", win[0], "F2"], timeout=10)
        pump(0.3)
        subprocess.run(["xdotool", "type", "--window", win[0], "42"], timeout=10)
        pump(0.3)
        subprocess.run(["xdotool", "key", "--window", win[0], "Return"], timeout=10)
        pump(1.0)
        check("edited cell", t.getAccessibleAt(1, 0).name, "乙42")
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    print(f"{checks[0]} checks, {len(failures)} failed; focus events: {focused}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
