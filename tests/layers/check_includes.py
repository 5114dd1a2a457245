#!/usr/bin/env python3
"""Checks the layering of the source tree: check_includes.py ROOT.

Each folder may include only the headers of the folders below it
(platform <- lib <- script, dxdraw, sound <- app <- game); tools/ and bench/ sit above the
libraries they use, tests/ may include any of them. Inside game/ the folders are layers too:
state <- window, media, data <- screens <- story <- title <- program. The backends' headers stay in the
platform layer: SDL and ImGui in platform/sdl/ only, the others in platform/. Prints one line
per include that breaks the rule and exits 1 if there is any.
"""
import os
import re
import sys

LIBRARIES = ["platform", "lib", "script", "dxdraw", "sound", "app", "game"]

# The folders each top folder's files may include.
MAY_INCLUDE = {
    "platform": {"platform"},
    "lib": {"platform", "lib"},
    "script": {"platform", "lib", "script"},
    "dxdraw": {"platform", "lib", "dxdraw"},
    "sound": {"platform", "lib", "sound"},
    "app": {"platform", "lib", "script", "dxdraw", "sound", "app"},
    "game": set(LIBRARIES),
    "tools": set(LIBRARIES) | {"tools"},
    "bench": set(LIBRARIES) | {"bench", "tests"},  # the benchmarks share the tests' fixtures
    "tests": set(LIBRARIES) | {"tests"},
}

# The folders of game/ and the ones each may include besides itself. A file of game/ outside
# them is judged as game/ alone.
GAME_MAY_INCLUDE = {
    "state": set(),
    "window": {"state"},
    "media": {"state"},
    "data": {"state"},
    "screens": {"state", "window", "media", "data"},
    "story": {"state", "window", "media", "data", "screens"},
    "title": {"state", "window", "media", "data", "screens", "story"},
    "program": {"state", "window", "media", "data", "screens", "story", "title"},
}

# (name, header pattern, the folder it belongs in, whether tests/ may include it too)
BACKENDS = [
    ("SDL", re.compile(r"^(SDL2/|SDL[._])"), "platform/sdl/", False),
    ("ImGui", re.compile(r"^imgui"), "platform/sdl/", False),
    ("Xlib", re.compile(r"^X11/"), "platform/sdl/", True),
    ("FreeType", re.compile(r"^(ft2build\.h$|freetype2?/)"), "platform/", True),
    ("fontconfig", re.compile(r"^fontconfig/"), "platform/", True),
    ("iconv", re.compile(r"^iconv\.h$"), "platform/", True),
]

SOURCE_SUFFIXES = (".h", ".hpp", ".inc", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def game_folder(rel):
    """The folder of game/ a path lies in, or None."""
    parts = rel.split(os.sep)
    return parts[1] if len(parts) > 2 and parts[0] == "game" and parts[1] in GAME_MAY_INCLUDE else None


def game_fault(rel, included):
    """Why a file of a game/ folder may not include a header of another, or None."""
    source, target = game_folder(rel), game_folder(included) if included else None
    if not source or not target or target == source or target in GAME_MAY_INCLUDE[source]:
        return None
    allowed = ", ".join("game/%s" % f for f in GAME_MAY_INCLUDE if f in GAME_MAY_INCLUDE[source])
    if not allowed:
        return "game/%s/ may include no other folder of game/" % source
    return "game/%s/ may include of game/ only %s" % (source, allowed)


def included_path(root, source, quote, name):
    """The project path (relative to root) of the header an include names, or None for any
    other header. A quoted include is looked up beside the including file first, as the
    compiler does; a quoted name not in the tree (a generated header) is taken as it is."""
    candidates = [os.path.join(os.path.dirname(source), name)] if quote == '"' else []
    candidates.append(os.path.join(root, name))
    for path in candidates:
        path = os.path.normpath(path)
        if os.path.isfile(path):
            return os.path.relpath(path, root)
    return os.path.normpath(name) if quote == '"' and "/" in name else None


def included_folder(root, source, quote, name):
    """The top folder of the project header an include names, or None for any other header.
    A quoted include is looked up beside the including file first, as the compiler does."""
    candidates = [os.path.join(os.path.dirname(source), name)] if quote == '"' else []
    candidates.append(os.path.join(root, name))
    for path in candidates:
        path = os.path.normpath(path)
        if os.path.isfile(path):
            rel = os.path.relpath(path, root)
            top = rel.split(os.sep)[0]
            return top if top in MAY_INCLUDE else None
    # A quoted name that is not in the tree (a generated header) is known by its first
    # folder; an angle-bracket one is a system header, whatever its folder is called.
    top = os.path.normpath(name).split(os.sep)[0]
    return top if quote == '"' and top in MAY_INCLUDE and "/" in name else None


def check_file(root, source):
    rel = os.path.relpath(source, root)
    top = rel.split(os.sep)[0]
    faults = []
    with open(source, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quote, name = m.groups()
            where = "%s:%d: includes %s%s%s" % (rel, number, quote, name, ">" if quote == "<" else '"')
            for backend, pattern, home, tests_too in BACKENDS:
                if pattern.match(name) and not rel.startswith(home) and not (tests_too and top == "tests"):
                    faults.append("%s: %s headers belong in %s only" % (where, backend, home))
            folder = included_folder(root, source, quote, name)
            if folder and folder not in MAY_INCLUDE[top]:
                allowed = ", ".join(f for f in MAY_INCLUDE if f in MAY_INCLUDE[top])
                faults.append("%s: %s/ may include only %s" % (where, top, allowed))
            elif folder == "game":
                why = game_fault(rel, included_path(root, source, quote, name))
                if why:
                    faults.append("%s: %s" % (where, why))
    return faults


def sources(root):
    for top in sorted(MAY_INCLUDE):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def main(argv):
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print("usage: check_includes.py ROOT", file=sys.stderr)
        return 2
    root = os.path.abspath(argv[1])
    faults, count = [], 0
    for source in sources(root):
        count += 1
        faults += check_file(root, source)
    for fault in faults:
        print(fault)
    if faults:
        print("%d includes break the layering" % len(faults), file=sys.stderr)
        return 1
    print("%d files, the layering holds" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
