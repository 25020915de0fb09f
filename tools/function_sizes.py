#!/usr/bin/env python3
"""Lists the functions (and test bodies) of the C++ sources that are longer than a limit, and the
files that are longer than another, longest first.

Usage: function_sizes.py [--limit LINES] [--file-limit LINES] [--skip-tests] [FOLDER...]
       (default: src, 60, 600)

A function is counted from the line of its opening brace to the line of its closing brace, both
included. The scan matches braces and skips comments and string literals; it is a reading aid, not
a parser, and tables of data (initialiser lists) are not counted as functions.

With --skip-tests the functions of the tests (the files named *_test.cpp and those in a folder
test_support) are not held to the function limit; every file is still held to the file limit.
Exit status 1 when anything is listed.
"""

import argparse
import re
import sys
from pathlib import Path

CONTROL = re.compile(r"^\s*(?:\}\s*)?(if|for|while|switch|else|do|try|catch)\b")
NAMESPACE = re.compile(r"^\s*(?:inline\s+)?namespace\b")
TYPE = re.compile(r"^\s*(?:template\s*<.*>\s*)?(class|struct|union|enum)\b")


def in_number(text: str, i: int) -> bool:
    """Whether position i lies inside a number literal: the token before it starts with a digit."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] in "_'"):
        j -= 1
    return j < i and text[j].isdigit()


def strip_code(text: str) -> str:
    """Blanks out comments, string and character literals, keeping the line breaks."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == "R" and text.startswith('R"', i):
            match = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + match.group(1) + '"', i) if match else -1
            j = n if end < 0 else end + len(match.group(1)) + 2
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c == "'" and in_number(text, i):
            out.append(c)  # a digit separator, as in 100'000
            i += 1
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def functions(path: Path):
    lines = strip_code(path.read_text(encoding="utf-8")).split("\n")
    stack = []  # per open brace: (kind, start line, header)
    header = ""
    for number, line in enumerate(lines, start=1):
        for c in line:
            if c == "{":
                text = (header + " " + line.split("{")[0]).strip()
                if NAMESPACE.match(text) or text.startswith('extern "C"'):
                    kind = "namespace"
                elif TYPE.match(text):
                    kind = "type"
                elif (stack == [] or stack[-1][0] in ("namespace", "type")) and \
                        text.endswith((")", "const", "override", "noexcept", "final")) and \
                        not CONTROL.match(text) and "=" not in text.split("(")[0]:
                    kind = "function"
                else:
                    kind = "block"
                stack.append((kind, number, text))
                header = ""
            elif c == "}":
                if stack:
                    kind, start, text = stack.pop()
                    if kind == "function":
                        yield start, number, text
        stripped = line.strip()
        header = "" if stripped.endswith((";", "}")) or not stripped else header + " " + stripped


def is_test_file(path: Path) -> bool:
    return path.name.endswith("_test.cpp") or "test_support" in path.parts


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--limit", type=int, default=60)
    parser.add_argument("--file-limit", type=int, default=600)
    parser.add_argument("--skip-tests", action="store_true",
                        help="leave the functions of test files out of the function limit")
    parser.add_argument("folders", nargs="*", default=["src"])
    args = parser.parse_args()
    long_functions, long_files = [], []
    for folder in args.folders:
        for path in sorted(Path(folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            count = path.read_text(encoding="utf-8").count("\n")
            if count > args.file_limit:
                long_files.append((count, path))
            if args.skip_tests and is_test_file(path):
                continue
            for start, end, text in functions(path):
                length = end - start + 1
                if length > args.limit:
                    name = re.sub(r"\s+", " ", text)[:90]
                    long_functions.append((length, f"{path}:{start}", name))
    for length, where, name in sorted(long_functions, reverse=True):
        print(f"{length:5} lines  {where}  {name}")
    for count, path in sorted(long_files, reverse=True):
        print(f"{count:5} lines  {path}  (file)")
    print(f"function_sizes: {len(long_functions)} functions over {args.limit} lines, "
          f"{len(long_files)} files over {args.file_limit} lines")
    return 1 if long_functions or long_files else 0


if __name__ == "__main__":
    sys.exit(main())
