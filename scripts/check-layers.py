#!/usr/bin/env python3
"""Fails on any #include or CMake dependency that points up a layer.

    scripts/check-layers.py [--root DIR]

The layers, top to bottom (a layer uses the layers below it, never one above):

    app/main, tools   the programs
    screens           one folder per screen, and the navigation unit
    app               start-up and lifecycle
    ui                the game's screen toolkit
    progress          the player's progress and the world data
    puzzle            the mini-games; uses engine/core only
    engine            knows nothing of the game; inside it:
                      backend > script > ads > ui > platform > core

Besides: a file under screens/X/ includes of the screens only screens/X/* and the shared
headers directly in screens/ (Navigation.h, GameTypes.h), and only screens/Navigation.cpp includes the screens' own headers; only
engine/backend includes SDL or links it, and of it not engine/backend/host (the frame loop
both hosts share, written against their interface). engine/script, which drives a running
engine from outside, is below the backend and so has no SDL either. Tests, benchmarks and fuzz
targets may include any layer, and SDL where they mirror a folder that may
(tests/engine/backend/sdl/..., bench/engine/backend/...).

Each finding is one line, FILE:LINE: what is included or linked, and the rule it breaks. Exits 1
if there is any, 0 with a one-line summary otherwise.
"""

import argparse
import os
import re
import sys

# Top to bottom. A folder not listed here is reported, so a new one gets its place on purpose.
GAME_LAYERS = ["app/main", "screens", "app", "ui", "progress", "puzzle", "engine"]
ENGINE_LAYERS = ["engine/backend", "engine/script", "engine/ads", "engine/ui", "engine/platform",
                 "engine/core"]
# Inside engine/backend, folders that name no SDL.
SDL_FREE = ["engine/backend/host"]
PROGRAMS = ["app/main", "tools"]
# Code that may include every layer; the SDL rule follows the folder it mirrors.
OUTSIDE = ["tests", "bench", "fuzz"]
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc", ".inl")
SKIPPED_DIRS = {".git", "resources", "docs", "packaging", "cmake"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SDL_HEADER = re.compile(r"^(SDL2?/|SDL(_\w+)?\.h$)")
SDL_PACKAGE = re.compile(r"^(sdl2|SDL2(_\w+)?)$", re.IGNORECASE)

ORDER_TEXT = "the layers: app/main > screens > app > ui > progress > puzzle > engine"
ENGINE_ORDER_TEXT = "inside engine: backend > script > ads > ui > platform > core"


def under(path, folder):
    return path == folder or path.startswith(folder + "/")


def first_match(path, folders):
    for folder in sorted(folders, key=len, reverse=True):
        if under(path, folder):
            return folder
    return None


class Layer:
    """Where a path sits: its folder in the lists and its rank (higher is further up)."""

    def __init__(self, path):
        self.path = path
        self.outside = first_match(path, OUTSIDE)
        self.mirrored = path[len(self.outside) + 1:] if self.outside else path
        self.program = first_match(path, PROGRAMS)
        self.folder = None
        self.rank = None
        if self.outside:
            return
        if self.program:
            self.folder, self.rank = self.program, (len(GAME_LAYERS), 0)
            return
        game = first_match(path, GAME_LAYERS)
        if game is None:
            return
        if game == "engine":
            inner = first_match(path, ENGINE_LAYERS)
            if inner is None:
                return
            self.folder = inner
            self.rank = (0, len(ENGINE_LAYERS) - ENGINE_LAYERS.index(inner))
        else:
            self.folder = game
            self.rank = (len(GAME_LAYERS) - GAME_LAYERS.index(game), 0)

    def known(self):
        return self.outside is not None or self.folder is not None


def screen_of(path):
    """screens/X for a file inside a screen's own folder, else None."""
    parts = path.split("/")
    if len(parts) >= 3 and parts[0] == "screens":
        return "screens/" + parts[1]
    return None


def allowed_below(folder):
    if folder == "puzzle":
        return "puzzle uses only engine/core"
    if under(folder, "engine"):
        below = ENGINE_LAYERS[ENGINE_LAYERS.index(folder):]
        return "%s may use only %s (%s)" % (folder, ", ".join(below), ENGINE_ORDER_TEXT)
    if folder in PROGRAMS:
        return "%s is a program: only its own files include it" % folder
    return "%s may use only the layers below it (%s)" % (folder, ORDER_TEXT)


def layer_problem(user_path, used_path, is_navigation_unit=False):
    """The rule that user_path breaks by using used_path, or None."""
    user, used = Layer(user_path), Layer(used_path)
    if not user.known():
        return "%s is in no layer (add its folder to scripts/check-layers.py)" % user_path
    if user.outside:
        return None  # tests, benchmarks and fuzz targets use any layer and tests/support
    if used.outside:
        return "only tests, benchmarks and fuzz targets use %s/" % used.outside
    if not used.known():
        return "%s is in no layer (add its folder to scripts/check-layers.py)" % used_path
    if used.program and used.program != user.program:
        return allowed_below(used.program)
    used_screen = screen_of(used_path)
    if used_screen and not is_navigation_unit and screen_of(user_path) != used_screen:
        if screen_of(user_path):
            return ("screens never include each other: %s/ may include only its own files "
                    "and screens/Navigation.h" % screen_of(user_path))
        return "only screens/Navigation.cpp includes the screens (others use screens/Navigation.h)"
    if user.folder == "puzzle" and used.folder not in ("puzzle", "engine/core"):
        return allowed_below("puzzle")
    if used.rank > user.rank:
        return "points up: " + allowed_below(user.folder)
    return None


def sdl_problem(user_path):
    mirrored = Layer(user_path).mirrored
    if first_match(mirrored, SDL_FREE):
        return "%s names no SDL: it is the frame loop over the hosts' interface" % \
            first_match(mirrored, SDL_FREE)
    if under(mirrored, "engine/backend"):
        return None
    return "only engine/backend includes or links SDL"


def source_files(root):
    for top, dirs, files in os.walk(root):
        rel_top = os.path.relpath(top, root).replace(os.sep, "/")
        if rel_top == ".":
            rel_top = ""
        dirs[:] = sorted(d for d in dirs
                         if not (rel_top == "" and (d in SKIPPED_DIRS or d.startswith("build")))
                         and not d.startswith("."))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES) or name == "CMakeLists.txt":
                yield (rel_top + "/" + name) if rel_top else name


def check_includes(root, path, findings):
    count = 0
    directory = os.path.dirname(path)
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            count += 1
            bracket, name = match.groups()
            where = "%s:%d: #include %s%s%s" % (path, number, bracket, name,
                                                '"' if bracket == '"' else ">")
            if bracket == "<" or not os.path.exists(os.path.join(root, name)):
                local = os.path.normpath(os.path.join(directory, name)).replace(os.sep, "/")
                if bracket == '"' and os.path.exists(os.path.join(root, local)):
                    name = local
                elif SDL_HEADER.match(name):
                    problem = sdl_problem(path)
                    if problem:
                        findings.append("%s: %s" % (where, problem))
                    continue
                else:
                    continue  # a system or third-party header
            problem = layer_problem(path, name, path == "screens/Navigation.cpp")
            if problem:
                findings.append("%s: %s" % (where, problem))
    return count


# CMake: the commands that name a target's dependencies, read token by token with their lines.
CMAKE_COMMAND = re.compile(r"\b(velomind_library|add_library|add_executable|target_link_libraries|"
                           r"pkg_check_modules|find_package)\s*\(", re.IGNORECASE)
CMAKE_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED", "OBJECT", "REQUIRED",
                  "IMPORTED_TARGET", "GLOBAL", "QUIET", "COMPONENTS", "LINK_PUBLIC",
                  "LINK_PRIVATE"}


def cmake_commands(text):
    """(command, [(token, line)], line) for each dependency-naming command."""
    text = re.sub(r"#[^\n]*", "", text)
    for match in CMAKE_COMMAND.finditer(text):
        depth, end = 1, match.end()
        while end < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[end], 0)
            end += 1
        start_line = text.count("\n", 0, match.start()) + 1
        tokens = []
        for token in re.finditer(r"[^\s()]+", text[match.end():end - 1]):
            line = text.count("\n", 0, match.end() + token.start()) + 1
            tokens.append((token.group().strip('"'), line))
        yield match.group(1).lower(), tokens, start_line


def check_cmake(root, cmake_files, findings):
    targets = {}  # name -> folder
    links = []  # (file, folder, target, dependency, line)
    sdl_variables = set()
    for path in cmake_files:
        folder = os.path.dirname(path)
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        for command, tokens, line in cmake_commands(text):
            if not tokens:
                continue
            name = tokens[0][0]
            if command in ("velomind_library", "add_library", "add_executable"):
                targets[name] = folder
            if command == "velomind_library":
                section = None
                for token, token_line in tokens[1:]:
                    if token in ("DEPS", "SOURCES"):
                        section = token
                    elif section == "DEPS":
                        links.append((path, folder, name, token, token_line))
            elif command == "target_link_libraries":
                for token, token_line in tokens[1:]:
                    if token.upper() not in CMAKE_KEYWORDS:
                        links.append((path, folder, name, token, token_line))
            elif command == "pkg_check_modules":
                modules = [t for t, _ in tokens[1:] if t.upper() not in CMAKE_KEYWORDS]
                if any(SDL_PACKAGE.match(m.split(">")[0].split("=")[0]) for m in modules):
                    sdl_variables.add(name)
                    problem = sdl_problem(path)
                    if problem:
                        findings.append("%s:%d: pkg_check_modules(%s): %s" %
                                        (path, line, name, problem))
            elif command == "find_package" and SDL_PACKAGE.match(name):
                problem = sdl_problem(path)
                if problem:
                    findings.append("%s:%d: find_package(%s): %s" % (path, line, name, problem))
    for path, folder, target, dependency, line in links:
        where = "%s:%d: %s links %s" % (path, line, target, dependency)
        package = dependency.split("::", 1)
        if (len(package) == 2 and package[0] == "PkgConfig" and package[1] in sdl_variables) or \
                (len(package) == 2 and SDL_PACKAGE.match(package[0])):
            problem = sdl_problem(path)
            if problem:
                findings.append("%s: %s" % (where, problem))
            continue
        if dependency not in targets:
            continue  # options, imported packages, test frameworks
        problem = layer_problem(folder + "/CMakeLists.txt", targets[dependency] + "/CMakeLists.txt")
        if problem:
            findings.append("%s (in %s/): %s" % (where, targets[dependency], problem))
    return len(links)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    root = os.path.abspath(args.root)

    findings, includes, cmake_files, sources = [], 0, [], 0
    for path in source_files(root):
        if path == "CMakeLists.txt":
            continue  # the top level only lists the folders
        if path.endswith("CMakeLists.txt"):
            if not first_match(path, OUTSIDE):
                cmake_files.append(path)
            continue
        sources += 1
        includes += check_includes(root, path, findings)
    dependencies = check_cmake(root, cmake_files, findings)

    for finding in findings:
        print(finding)
    if findings:
        print("check-layers: %d finding(s); %s; %s" % (len(findings), ORDER_TEXT,
                                                       ENGINE_ORDER_TEXT), file=sys.stderr)
        return 1
    print("check-layers: %d files, %d includes, %d CMake dependencies: every one points down" %
          (sources, includes, dependencies))
    return 0


if __name__ == "__main__":
    sys.exit(main())
