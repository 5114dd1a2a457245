#!/usr/bin/env python3
"""The layering check on a small tree made here: check_includes_test.py CHECKER.

Every include of the table is planted in one tree; the check must name exactly the lines
marked as faults, and pass once they are taken out."""
import os
import subprocess
import sys
import tempfile

# (file, its lines, the numbers of the lines that break the layering)
CASES = [
    ("lib/upward.h", ['#include "game/story.h"', '#include "platform/file.h"'], [1]),
    ("lib/relative.cpp", ['#include "../game/story.h"', '#include "upward.h"'], [1]),
    ("lib/spaced.cpp", ['  #  include "app/shell.h"', '// #include "game/story.h"'], [1]),
    ("lib/generated.cpp", ['#include "game/not_made_yet.h"', "#include <sound/asound.h>"], [1]),
    ("script/sibling.cpp", ['#include "dxdraw/view.h"', '#include "lib/upward.h"'], [1]),
    ("sound/through_dots.cpp", ['#include "lib/../app/shell.h"'], [1]),
    ("platform/window.cpp", ["#include <SDL.h>", '#include "imgui.h"', "#include <ft2build.h>"], [1, 2]),
    ("platform/sdl/window_sdl.cpp", ["#include <SDL.h>", "#include <SDL2/SDL_syswm.h>", "#include <imgui.h>",
                                     "#include <X11/Xlib.h>", '#include "platform/file.h"'], []),
    ("dxdraw/font.cpp", ["#include <ft2build.h>", "#include <iconv.h>", "#include <fontconfig/fontconfig.h>"],
     [1, 2, 3]),
    ("app/shell.h", ['#include "dxdraw/view.h"', '#include "script/sibling.h"', '#include "game/story.h"'], [3]),
    ("game/screens/title.cpp", ['#include "game/story.h"', '#include "app/shell.h"', '#include "tools/cmd.h"'],
     [3]),
    ("game/story.h", ['#include "platform/file.h"'], []),
    ("game/window/mess.cpp", ['#include "game/media/picture.h"', '#include "game/state/game_state.h"',
                              '#include "../screens/list.h"', '#include "game/story.h"'], [1, 3]),
    ("game/state/game_state.cpp", ['#include "game/story/script_app.h"', '#include "game_state.h"'], [1]),
    ("game/program/main.cpp", ['#include "game/title/title.h"', '#include "game/state/game_state.h"',
                               '#include "game/window/mess.h"'], []),
    ("tools/cmd.cpp", ['#include "game/story.h"', '#include "tools/cmd.h"', '#include "tests/fixture.h"',
                       '#include "bench/timer.h"'], [3, 4]),
    ("bench/timer.cpp", ['#include "tests/fixture.h"', '#include "game/story.h"', '#include "tools/cmd.h"'], [3]),
    ("tests/game/story_test.cpp", ['#include "game/story.h"', '#include "../fixture.h"', "#include <iconv.h>",
                                   "#include <X11/Xlib.h>", "#include <SDL.h>", "#include <imgui_internal.h>"],
     [5, 6]),
]
HEADERS = ["platform/file.h", "dxdraw/view.h", "script/sibling.h", "tools/cmd.h", "bench/timer.h",
           "tests/fixture.h", "game/media/picture.h", "game/state/game_state.h",
           "game/story/script_app.h", "game/title/title.h", "game/window/mess.h", "game/screens/list.h"]


def plant(root, keep_faults):
    for name, lines, faults in CASES:
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        kept = [line for number, line in enumerate(lines, 1) if keep_faults or number not in faults]
        with open(path, "w") as f:
            f.write("\n".join(kept) + "\n")
    for name in HEADERS:
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        open(path, "a").close()


def run(checker, root):
    return subprocess.run([sys.executable, checker, root], capture_output=True, text=True)


def main(checker):
    failures = []
    with tempfile.TemporaryDirectory() as root:
        plant(root, keep_faults=True)
        result = run(checker, root)
        named = sorted(line.split(": ")[0] for line in result.stdout.splitlines())
        expected = sorted("%s:%d" % (name, n) for name, _, faults in CASES for n in faults)
        if result.returncode != 1:
            failures.append("with the faults planted the check exits %d, not 1" % result.returncode)
        for where in sorted(set(expected) - set(named)):
            failures.append("not caught: %s" % where)
        for where in sorted(set(named) - set(expected)):
            failures.append("caught wrongly: %s" % where)
    with tempfile.TemporaryDirectory() as root:
        plant(root, keep_faults=False)
        result = run(checker, root)
        if result.returncode != 0:
            failures.append("the tree without the faults fails the check:\n" + result.stdout + result.stderr)
    for failure in failures:
        print(failure)
    if not failures:
        print("every planted fault caught, nothing else")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
