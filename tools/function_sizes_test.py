#!/usr/bin/env python3
"""What function_sizes.py lists, with and without --skip-tests, over a made-up source folder."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TOOL = Path(__file__).resolve().parent / "function_sizes.py"


def function(header: str, lines: int) -> str:
    """A function of `lines` lines counted from its opening brace to its closing one."""
    body = "".join(f"    int v{i} = {i};\n" for i in range(lines - 2))
    return f"{header} {{\n{body}}}\n"


# The files of the folder: (path, text). Each long piece is 61 lines, one over the limit.
FILES = [
    ("src/files/reader.cpp", function("int Long()", 61) + function("int Short()", 60)),
    ("src/files/reader_test.cpp", function("TEST(ReaderTest, ReadsEverything)", 61)),
    ("src/test_support/fixtures.h", function("inline int LongFixture()", 61)),
    ("src/board/table.cpp", "const int Table[] = {\n" + "    1,\n" * 70 + "};\n"),
    ("src/board/big_test.cpp", function("TEST(BigTest, Short)", 10) * 61),
    # A digit separator is not a character literal: what follows it is still read.
    ("src/files/numbers.cpp",
     "const int Big = 100'000;\nconst char C = u'x';\n" + function("int AfterSeparator()", 61)),
]


class FunctionSizesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        root = Path(self.folder.name)
        for path, text in FILES:
            (root / path).parent.mkdir(parents=True, exist_ok=True)
            (root / path).write_text(text, encoding="utf-8")

    def tearDown(self):
        self.folder.cleanup()

    def run_tool(self, *options):
        done = subprocess.run([sys.executable, str(TOOL), *options, "src"], cwd=self.folder.name,
                              capture_output=True, text=True, check=False)
        return done.returncode, done.stdout

    def test_lists_what_each_mode_holds_to_the_limits(self):
        cases = [
            # options, listed, not listed
            ((), ["src/files/reader.cpp:1", "src/files/numbers.cpp:3", "src/files/reader_test.cpp:1",
                  "src/test_support/fixtures.h:1", "610 lines  src/board/big_test.cpp  (file)"],
             ["reader.cpp:62", "table.cpp"]),
            (("--skip-tests",), ["src/files/reader.cpp:1", "src/files/numbers.cpp:3",
                                 "610 lines  src/board/big_test.cpp  (file)"],
             ["reader_test.cpp", "fixtures.h", "reader.cpp:62", "table.cpp"]),
        ]
        for options, listed, absent in cases:
            with self.subTest(options=options):
                status, output = self.run_tool(*options)
                self.assertEqual(status, 1, output)
                for text in listed:
                    self.assertIn(text, output)
                for text in absent:
                    self.assertNotIn(text, output)

    def test_a_folder_within_the_limits_passes(self):
        status, output = self.run_tool("--skip-tests", "--file-limit", "700", "--limit", "61")
        self.assertEqual(status, 0, output)
        self.assertIn("0 functions over 61 lines, 0 files over 700 lines", output)


if __name__ == "__main__":
    unittest.main()
