#!/usr/bin/env python3
"""Keeps the folders' layer order true: fails on an include, or a link in a
folder's CMakeLists.txt, that runs against it, and, given a build, on a
symbol of the trainer inside the table tool's program.

The layers, each a folder and a library, lowest first:

    seam, text <- files <- table, journal, console, speech <- pairs, reviews <- merge <- shell <- drills, maintenance <- trainer

(files/, the crash-safe replacement of a whole file, stands on seam/ alone.)

A folder uses its own headers and those of the layers it stands on (USES,
and what those stand on in turn); layers of one floor never use each other.
The table tool (tool/) stands beside the trainer: it uses seam/, text/,
files/, table/, journal/, reviews/, pairs/, merge/ and speech/, nothing of the trainer. Inside it the
rooms (access/ beneath the commands' rooms, lists/ beneath imports/, and
the rest as TOOL_ROOMS says) use the command line at the top of tool/ and
never climb to each other. Tests may use everything.

Usage: check_layers.py [SOURCE_DIR] [--build BUILD_DIR] [--nm NM]
(SOURCE_DIR defaults to the checkout this file is in). With --build, the
program BUILD_DIR/nelvas-table must define no symbol that the trainer's own
libraries define (TheTable, LevelCounts, RunTally, BeepOn and the rest).
"""

import argparse
import pathlib
import re
import shutil
import subprocess
import sys

# The layers each layer stands on directly.
USES = {
    "seam": set(),
    "text": set(),
    "files": {"seam"},
    "table": {"seam", "text", "files"},
    "journal": {"seam", "text"},
    "reviews": {"journal", "files"},
    "console": {"seam", "text"},
    "speech": {"text"},
    "pairs": {"table", "text"},
    "merge": {"pairs", "table"},
    "shell": {"merge", "files", "pairs", "journal", "reviews", "console", "speech"},
    "drills": {"shell"},
    "maintenance": {"shell"},
    "trainer": {"drills", "maintenance"},
    "tool": {"seam", "text", "files", "table", "journal", "reviews", "pairs", "merge", "speech"},
}
LAYER_ORDER = "seam, text <- files <- table, journal, console, speech <- pairs, reviews <- merge <- shell <- drills, maintenance <- trainer"
# The rooms of tool/ and the rooms each may use besides the top of tool/.
TOOL_ROOMS = {
    "access": set(),
    "formats": set(),
    "words": set(),
    "tables": {"access"},
    "lists": {"formats", "words"},
    # import opens a table as the table commands do, and reads lists of every kind.
    "imports": {"access", "formats", "lists", "tables", "words"},
    "workbench": {"access", "tables"},
    "reports": {"access"},
    "history": {"access", "reports"},
    "language": {"access"},
    # git's merge and diff drivers show pairs as the workbench writes them.
    "sync": {"access", "workbench"},
}
ROOM_ORDER = ("access <- tables, imports, workbench, reports, history, language, sync; formats, words "
              "<- lists <- imports; tables <- imports, workbench; workbench <- sync; reports <- history; "
              "each using the command line at the top of tool/")
# What only the trainer links: no symbol of these may be in nelvas-table.
TRAINER_LIBRARIES = ["console", "shell", "drills", "maintenance", "trainer"]
# The trainer's run state, named so that a failure says what it found.
TRAINER_STATE = ["TheTable", "LevelCounts", "WordTotal", "LastLevel", "RunTally", "BeepOn"]
PRODUCT_FOLDERS = list(USES)
SOURCE_SUFFIXES = {".h", ".cpp"}

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"/]+)/([^"]+)"', re.MULTILINE)
LINK = re.compile(r"target_link_libraries\(\s*([\w-]+)([^)]*)\)")


def reachable(folder):
    """Every layer that `folder` stands on, directly or through others."""
    seen = set()
    todo = list(USES.get(folder, ()))
    while todo:
        layer = todo.pop()
        if layer not in seen:
            seen.add(layer)
            todo.extend(USES[layer])
    return seen


def folder_rule(folder):
    """The rule that says what `folder` may use, for a message."""
    if folder == "tool":
        return "tool/ uses only " + ", ".join(sorted(f + "/" for f in USES["tool"])) + ", nothing of the trainer"
    return "a layer uses only itself and the layers below it: " + LAYER_ORDER


def layer_allowed(folder, used):
    return used == folder or used in reachable(folder)


def room_of(relative):
    """The room of tool/ a file stands in: "tables", ..., "" for the top."""
    parts = relative.parts
    return parts[1] if len(parts) > 2 else ""


def room_fault(source, header):
    """Why a file of tool/ may not include `header` of tool/; None when it may."""
    room = room_of(source)
    used = room_of(pathlib.PurePosixPath(header))
    if used == room or used == "":
        return None  # its own room, or the command line at the top
    if room == "":
        return "the top of tool/ uses no room: " + ROOM_ORDER
    if used in TOOL_ROOMS.get(room, set()):
        return None
    return "rooms of tool/: " + ROOM_ORDER


def include_faults(source_dir):
    faults = []
    for folder in PRODUCT_FOLDERS:
        for path in sorted((source_dir / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES:
                continue
            relative = path.relative_to(source_dir)
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                header = match.group(1) + "/" + match.group(2)
                line = text.count("\n", 0, match.start()) + 1
                if not layer_allowed(folder, match.group(1)):
                    rule = folder_rule(folder)
                elif folder == "tool" and match.group(1) == "tool":
                    rule = room_fault(relative, header)
                else:
                    rule = None
                if rule:
                    faults.append('%s:%d: #include "%s" runs against the layers (%s)' % (relative, line, header, rule))
    return faults


def library_folder(library):
    """The folder a library or program is built from: nelvas_shell is
    shell/, the programs belong to trainer/ and tool/."""
    if library == "nelvas":
        return "trainer"
    if library == "nelvas-table":
        return "tool"
    return library[len("nelvas_"):] if library.startswith("nelvas_") else None


def link_allowed(folder, library):
    used = library_folder(library)
    if used is None:
        return True  # a system library
    return used in USES and layer_allowed(folder, used)


def link_faults(source_dir):
    faults = []
    for folder in PRODUCT_FOLDERS:
        cmake = source_dir / folder / "CMakeLists.txt"
        if not cmake.exists():
            continue
        text = cmake.read_text(encoding="utf-8")
        for match in LINK.finditer(text):
            for library in match.group(2).split():
                if library in ("PUBLIC", "PRIVATE", "INTERFACE") or link_allowed(folder, library):
                    continue
                line = text.count("\n", 0, match.start()) + 1
                faults.append("%s:%d: %s links %s, which runs against the layers (%s)"
                              % (cmake.relative_to(source_dir), line, match.group(1), library,
                                 folder_rule(folder)))
    return faults


def defined_symbols(nm, path):
    """The names of the strong symbols that the object code at `path`
    defines (code, data, read-only data, zeroed data)."""
    listing = subprocess.run([nm, "--defined-only", "--extern-only", str(path)],
                             capture_output=True, text=True, check=True).stdout
    names = set()
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "TDRBG":
            names.add(fields[2])
    return names


def demangled(names):
    """The names as the source writes them, where c++filt is there."""
    if not names or shutil.which("c++filt") is None:
        return names
    shown = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
    return shown.splitlines() or names


def binary_faults(build_dir, nm):
    """Symbols of the trainer's own libraries that nelvas-table defines."""
    program = build_dir / "nelvas-table"
    if not program.exists():
        return ["%s is not built: the table tool's symbols cannot be checked" % program]
    trainer = set()
    for layer in TRAINER_LIBRARIES:
        library = build_dir / layer / ("libnelvas_%s.a" % layer)
        if not library.exists():
            return ["%s is not built: the trainer's symbols are not known" % library]
        trainer |= defined_symbols(nm, library)
    in_tool = defined_symbols(nm, program)
    found = sorted(trainer & in_tool)
    # The run state by its plain name too, should a library list miss it.
    found += sorted(name for name in TRAINER_STATE if name in in_tool and name not in found)
    return ["%s holds %s of the trainer; the table tool links nothing of it" % (program, name)
            for name in demangled(found)]


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("source_dir", nargs="?", default=str(pathlib.Path(__file__).parent.parent))
    parser.add_argument("--build", help="a build directory whose nelvas-table is checked too")
    parser.add_argument("--nm", default="nm", help="the nm that reads the build's object code")
    options = parser.parse_args(argv[1:])
    source_dir = pathlib.Path(options.source_dir)
    faults = include_faults(source_dir) + link_faults(source_dir)
    if options.build:
        faults += binary_faults(pathlib.Path(options.build), options.nm)
    for fault in faults:
        print(fault)
    if faults:
        print("%d use(s) against the layer order" % len(faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
