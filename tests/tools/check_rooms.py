#!/usr/bin/env python3
"""No room of ROOT/src includes a room that includes it back, directly or through others.

A room is a file's path under src/ without its extension: a source file and the header of the
same name are one room. Each include of a file of src/ is an edge from its room to the included
file's room; a circle is a set of rooms each of which reaches every other.

  check_rooms.py ROOT [FOLDER...]   exit 0 when no circle remains (among those that hold a room
                                    of one of the FOLDERs of src/, when named), else name each one
  check_rooms.py --planted FIXTURE  FIXTURE's planted circles must each be named, and fail
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def rooms_of(root):
    src = os.path.join(root, "src")
    edges = {}
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            room = os.path.splitext(os.path.relpath(path, src))[0]
            edges.setdefault(room, set())
            with open(path, encoding="utf-8") as text:
                for line in text:
                    match = INCLUDE.match(line)
                    if match and os.path.isfile(os.path.join(src, match.group(1))):
                        target = os.path.splitext(match.group(1))[0]
                        if target != room:
                            edges[room].add(target)
    return edges


def circles(edges):
    """The strongly connected sets of more than one room (Tarjan), each as one closed path."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(room):
        index[room] = low[room] = len(index)
        stack.append(room)
        on_stack.add(room)
        for target in sorted(edges.get(room, ())):
            if target not in index:
                visit(target)
                low[room] = min(low[room], low[target])
            elif target in on_stack:
                low[room] = min(low[room], index[target])
        if low[room] == index[room]:
            members = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                members.append(member)
                if member == room:
                    break
            if len(members) > 1:
                found.append((sorted(members), path_through(edges, set(members))))

    for room in sorted(edges):
        if room not in index:
            visit(room)
    return sorted(found)


def path_through(edges, members):
    """From the first member back to itself, the shortest way, within the set."""
    start = min(members)
    previous, frontier = {start: None}, [start]
    while frontier:
        following = []
        for room in frontier:
            for target in sorted(edges.get(room, ())):
                if target == start:
                    path = [room]
                    while previous[path[-1]] is not None:
                        path.append(previous[path[-1]])
                    return " -> ".join(reversed(path)) + " -> " + start
                if target in members and target not in previous:
                    previous[target] = room
                    following.append(target)
        frontier = following
    return start


def named(members, path):
    return ", ".join(members) + " (" + path + ")"


def main(argv):
    if len(argv) == 3 and argv[1] == "--planted":
        found = [named(members, path) for members, path in circles(rooms_of(argv[2]))]
        with open(os.path.join(argv[2], "expected.txt"), encoding="utf-8") as text:
            expected = [line.rstrip("\n") for line in text if line.strip()]
        if found == expected:
            print("every planted circle named")
            return 0
        print("FAILED: named", found, "planted", expected)
        return 1
    if len(argv) < 2 or argv[1].startswith("-"):
        print("usage: check_rooms.py ROOT [FOLDER...] | --planted FIXTURE", file=sys.stderr)
        return 2
    folders = tuple(folder + "/" for folder in argv[2:])
    found = [named(members, path) for members, path in circles(rooms_of(argv[1]))
             if not folders or any(room.startswith(folders) for room in members)]
    for circle in found:
        print("rooms that include each other: " + circle)
    if found:
        return 1
    print("no room of %s/src/%s includes a room that includes it back" %
          (argv[1], ",".join(argv[2:]) or "*"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
