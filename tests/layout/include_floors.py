#!/usr/bin/env python3
"""Checks that every project include is written from the project root, that
includes between top-level folders point down the floors, that no two
folders (top-level or within one) include each other, and that no files
include each other in a circle (a file and its header, x.h and x.cpp, count
as one: x includes y when any file of x includes y's header).

Usage: include_floors.py PROJECT_ROOT [--graph]
       include_floors.py --self-test   (the check finds each kind of fault)
"""
import os
import re
import sys
import tempfile

# Ground first. A folder includes only from its own floor or the floors
# below it; tests/, bench/ and fuzz/ stand on top and may include anything.
FLOORS = [
    ["base", "board"],
    ["codec"],
    ["machine"],
    ["platform"],
    ["driver"],
    ["vfw"],
    ["media"],
    ["session"],
    ["cli", "gstreamer", "web"],
    ["win32"],
    ["tests", "bench", "fuzz"],
]
FLOOR_OF = {folder: level for level, row in enumerate(FLOORS) for folder in row}
SOURCE_ENDINGS = (".h", ".cpp", ".c", ".rc", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def sources(root):
    for top in sorted(FLOOR_OF):
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.relpath(os.path.join(folder, name), root)


def folder_of(path):
    return os.path.dirname(path)


def unit_of(path):
    return os.path.splitext(path)[0]


def circles(edges):
    """The strongly connected groups of more than one unit (Tarjan's, without
    recursion: the tree is deep enough to matter), each smallest unit first."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            unit, targets = work[-1]
            target = next(targets, None)
            if target is not None:
                if target not in index:
                    index[target] = low[target] = len(index)
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(edges.get(target, ())))))
                elif target in on_stack:
                    low[unit] = min(low[unit], index[target])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[unit])
            if low[unit] == index[unit]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == unit:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return sorted(groups)


def shortest_loop(group, edges):
    """One shortest way from the group's first unit round to itself."""
    first, members = group[0], set(group)
    came_from, frontier = {}, [first]
    while frontier:
        following = []
        for unit in frontier:
            for target in sorted(edges.get(unit, ())):
                if target == first:
                    path = [first]
                    while unit != first:
                        path.append(unit)
                        unit = came_from[unit]
                    return [first] + path[:0:-1] + [first]
                if target in members and target not in came_from:
                    came_from[target] = unit
                    following.append(target)
        frontier = following
    return group


def check(root, graph=False):
    faults = []
    edges = {}  # (from folder, to folder) -> one example include
    unit_edges = {}  # from unit -> {to unit: one example include}
    for path in sources(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as file:
            text = file.read()
        for target in INCLUDE.findall(text):
            if target.startswith("@") or not os.path.isfile(os.path.join(root, target)):
                # Generated files come from the build folder.
                if os.path.isfile(os.path.join(root, folder_of(path), target)) or "/" not in target:
                    faults.append(f"{path}: include \"{target}\" is not written from the project root")
                continue
            top, target_top = path.split("/")[0], target.split("/")[0]
            if target_top not in FLOOR_OF:
                faults.append(f"{path}: include \"{target}\" is outside the floors")
                continue
            if FLOOR_OF[target_top] > FLOOR_OF[top]:
                faults.append(f"{path}: include \"{target}\" points up from {top}/ to {target_top}/")
            if FLOOR_OF[target_top] == FLOOR_OF[top] and target_top != top:
                faults.append(f"{path}: include \"{target}\" reaches across the floor to {target_top}/")
            if unit_of(path) != unit_of(target):
                unit_edges.setdefault(unit_of(path), {}).setdefault(unit_of(target), f"{path} -> {target}")
            source_folder, target_folder = folder_of(path), folder_of(target)
            if source_folder != target_folder:
                edges.setdefault((source_folder, target_folder), f"{path} -> {target}")
    for (source_folder, target_folder), example in sorted(edges.items()):
        if source_folder < target_folder and (target_folder, source_folder) in edges:
            faults.append(f"{source_folder}/ and {target_folder}/ include each other: {example}; "
                          f"{edges[(target_folder, source_folder)]}")
    for group in circles(unit_edges):
        loop = shortest_loop(group, unit_edges)
        steps = "; ".join(unit_edges[a][b] for a, b in zip(loop, loop[1:]))
        faults.append(f"files in a circle: {', '.join(group)} ({steps})")
    if graph:
        for (source_folder, target_folder) in sorted(edges):
            print(f"{source_folder} -> {target_folder}")
    return faults


# Small trees, each with one fault of a kind, and one without any.
SELF_TEST_CASES = [
    ("intact", {"codec/a.h": '#include "base/b.h"', "base/b.h": ""}, None),
    ("points up", {"codec/a.h": "", "base/b.h": '#include "codec/a.h"'}, "points up"),
    ("across the floor", {"cli/a.h": '#include "gstreamer/b.h"', "gstreamer/b.h": ""}, "across the floor"),
    ("folders in a circle", {"driver/x/a.h": '#include "driver/y/b.h"', "driver/y/b.h": '#include "driver/x/c.h"',
                             "driver/x/c.h": ""}, "include each other"),
    ("not rooted", {"media/avi/a.h": '#include "b.h"', "media/avi/b.h": ""}, "not written from the project root"),
    ("a file and its header", {"media/avi/a.h": '#include "media/avi/b.h"', "media/avi/a.cpp": '#include "media/avi/a.h"',
                               "media/avi/b.h": "", "media/avi/b.cpp": '#include "media/avi/b.h"'}, None),
    ("files in a circle", {"media/avi/a.h": "", "media/avi/a.cpp": '#include "media/avi/b.h"',
                           "media/avi/b.h": '#include "media/avi/c.h"', "media/avi/c.h": "",
                           "media/avi/c.cpp": '#include "media/avi/a.h"'}, "files in a circle"),
]


def self_test():
    failed = 0
    for name, files, expected in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as file:
                    file.write(text + "\n")
            faults = check(root)
        found = any(expected in fault for fault in faults) if expected else not faults
        if not found:
            print(f"self-test '{name}': expected {expected or 'no fault'}, got {faults}")
            failed += 1
    return 1 if failed else 0


def main():
    if sys.argv[1] == "--self-test":
        return self_test()
    faults = check(sys.argv[1], "--graph" in sys.argv)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
