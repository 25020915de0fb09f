#!/usr/bin/env python3
"""Fails when a source file includes a header against the direction of the layers.

Each folder under src/ is a layer and may include headers of the layers listed for it (and its own).
The plain layers include no Qt header; in board/ only the files that draw or show the board do.
Tests (*_test.cpp, and their *_fixture.h) may also include test_support/. Prints every offending
line and exits 1, or prints a one-line summary and exits 0.

Usage: check_layers.py [SOURCE_ROOT]   (default: the repository this script lives in)
"""

import re
import sys
from pathlib import Path

# What each layer may include besides itself. Keep in step with docs/architecture.md.
ALLOWED = {
    "song": set(),
    "editing": {"song"},
    "files": {"song"},
    "document": {"song", "editing", "files"},
    "midi": {"song", "resources"},
    "playback": {"song", "midi"},
    "audio": {"song", "files", "midi", "playback"},
    "board": {"song", "editing"},
    "platform": set(),
    "shell": {"song", "editing", "files", "document", "midi", "playback", "audio", "board",
              "platform", "resources"},
    "test_support": {"song", "editing", "files", "document", "midi", "playback", "audio", "board",
                     "platform", "shell", "resources"},
}

# Layers whose code runs without Qt: the song, its editing and files, the play state machine, the
# audio render.
PLAIN = {"song", "editing", "files", "document", "playback", "audio"}
# In board/, only these files draw or show the board with Qt.
BOARD_QT_FILES = {"board_surface", "board_widget"}

PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"')
QT_INCLUDE = re.compile(r"^\s*#\s*include\s+<(Q[A-Za-z]+|Qt[A-Za-z]*/[^>]+)>")


def problems_of(path: Path, layer: str):
    stem = path.name.split(".")[0]
    is_test = stem.endswith(("_test", "_fixture"))
    allowed = ALLOWED[layer] | {layer}
    if is_test:
        allowed = allowed | {"test_support"}
    qt_banned = layer in PLAIN or (
        layer == "board" and stem.removesuffix("_test") not in BOARD_QT_FILES and not is_test)
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        match = PROJECT_INCLUDE.match(line)
        if match and match.group(1) not in allowed:
            yield f"{path}:{number}: {layer}/ may not include {match.group(1)}/: {line.strip()}"
        if qt_banned and QT_INCLUDE.match(line):
            yield f"{path}:{number}: {layer}/ is plain C++ and may not include Qt: {line.strip()}"


def main() -> int:
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    src = root / "src"
    problems = []
    files = 0
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp"}:
            continue
        layer = path.relative_to(src).parts[0]
        if layer not in ALLOWED:
            problems.append(f"{path}: folder {layer}/ is not a known layer (add it to {__file__})")
            continue
        files += 1
        problems.extend(problems_of(path, layer))
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"check_layers: {files} files, every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
