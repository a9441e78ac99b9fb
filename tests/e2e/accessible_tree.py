#!/usr/bin/python3
"""Prints the accessibility tree of the application whose process id is PID, as a screen
reader reads it over AT-SPI: one showing node a line, tab-separated, as

    depth  role  name  x  y  width  height  focused

with the node's extents in screen coordinates, and "focused" for the node that has the
keyboard focus (empty otherwise). Exits with status 1 while the application is
not on the accessibility bus (it may not have registered yet).

    accessible_tree.py PID
"""
import sys

import pyatspi


def walk(node, depth, lines):
    try:
        states = node.getState()
        if depth > 0 and not states.contains(pyatspi.STATE_SHOWING):
            return
        try:
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            extents = (box.x, box.y, box.width, box.height)
        except NotImplementedError:
            extents = (0, 0, 0, 0)
        name = (node.name or "").replace("\t", " ").replace("\n", " ")
        focused = "focused" if states.contains(pyatspi.STATE_FOCUSED) else ""
        fields = [str(depth), node.getRoleName(), name] + [str(v) for v in extents] + [focused]
        lines.append("\t".join(fields))
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is not None:
                walk(child, depth + 1, lines)
    except Exception:  # a node that went away while we read it: leave it out
        pass


def main():
    pid = int(sys.argv[1])
    for application in pyatspi.Registry.getDesktop(0):
        if application is None:
            continue
        try:
            if application.get_process_id() != pid:
                continue
        except Exception:
            continue
        lines = []
        walk(application, 0, lines)
        print("\n".join(lines))
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
