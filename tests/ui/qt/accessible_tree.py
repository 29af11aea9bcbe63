#!/usr/bin/env python3
"""Reads the program's window as a screen reader does, over AT-SPI, for
xvfb_screen_reader.sh.

  accessible_tree.py ADDRESS SECONDS
      connects to the accessibility bus at ADDRESS, walks the tree from the
      registry's root until the window's REFRESH button and a focused
      object are in it (for at most SECONDS; it names what it waited for
      when they are not), then checks the objects a screen reader names:
      the report, the group of drive kinds and the control focused at start.
      Prints the tree and what did not match, and exits 1, when something
      does not match; 0 with nothing printed otherwise.
The names are the window's own texts; the roles are those Qt's AT-SPI bridge
gives a multi-line editable text and a group box.
"""
import sys
import time

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
# The bit of STATE_FOCUSED in the first word of GetState's answer.
FOCUSED = 1 << 12
CALL_SECONDS = 5

# role, name: the object a screen reader finds by them must have a
# description of its own, saying more than the name.
DESCRIBED = [
    ("text", "Drive report"),
    ("panel", "Drive kinds shown"),
]
# Where the focus is before any key is pressed.
FOCUSED_AT_START = ("push button", "REFRESH")


class Node:
    def __init__(self, role, name, description, states, children):
        self.role = role
        self.name = name
        self.description = description
        self.focused = bool(states[0] & FOCUSED)
        self.children = children

    def all(self):
        yield self
        for child in self.children:
            yield from child.all()

    def lines(self, depth=0):
        mark = " [focused]" if self.focused else ""
        yield f"{'  ' * depth}{self.role!r} {self.name!r} {self.description!r}{mark}"
        for child in self.children:
            yield from child.lines(depth + 1)


def read(bus, sender, path, depth=0):
    node = bus.get_object(sender, path, introspect=False)
    accessible = dbus.Interface(node, ACCESSIBLE)
    properties = dbus.Interface(node, dbus.PROPERTIES_IFACE)
    children = []
    # A window is a few levels deep; a cycle in a broken tree ends here.
    if depth < 20:
        for child_sender, child_path in accessible.GetChildren(timeout=CALL_SECONDS):
            children.append(read(bus, child_sender, child_path, depth + 1))
    return Node(
        str(accessible.GetRoleName(timeout=CALL_SECONDS)),
        str(properties.Get(ACCESSIBLE, "Name", timeout=CALL_SECONDS)),
        str(properties.Get(ACCESSIBLE, "Description", timeout=CALL_SECONDS)),
        [int(word) for word in accessible.GetState(timeout=CALL_SECONDS)],
        children,
    )


def ready(tree):
    nodes = list(tree.all())
    has_refresh = any((n.role, n.name) == FOCUSED_AT_START for n in nodes)
    return has_refresh and any(n.focused for n in nodes)


def problems(tree):
    nodes = list(tree.all())
    found = []
    for role, name in DESCRIBED:
        matching = [n for n in nodes if n.role == role and n.name == name]
        if len(matching) != 1:
            found.append(f"{len(matching)} objects of role {role!r} named {name!r}, not one")
            continue
        description = matching[0].description
        if not description:
            found.append(f"{name!r} has no description")
        elif description == name:
            found.append(f"{name!r} is described only by its name")
    focused = [(n.role, n.name) for n in nodes if n.focused]
    if focused != [FOCUSED_AT_START]:
        found.append(f"focused at start: {focused}, not {[FOCUSED_AT_START]}")
    return found


def main():
    address, seconds = sys.argv[1], float(sys.argv[2])
    bus = dbus.bus.BusConnection(address)
    deadline = time.monotonic() + seconds
    while True:
        # An application still registering, or one going, may fail a call:
        # that read is only not ready yet.
        try:
            tree = read(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
            if ready(tree):
                break
            seen = "\n".join(tree.lines())
        except dbus.exceptions.DBusException as error:
            seen = str(error)
        if time.monotonic() > deadline:
            print(seen)
            print(f"no REFRESH button and focused object in the accessible tree within {seconds:g} s")
            return 1
        time.sleep(0.1)
    found = problems(tree)
    if found:
        print("\n".join(tree.lines()))
        print("\n".join(found))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
