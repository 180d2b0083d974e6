#!/usr/bin/env python3
"""The link check's own cases, each a tiny repository of Markdown files.

Usage: scripts/check_links_test.py
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import check_links  # noqa: E402

OTHER = "# Other\n\n## Set-up and `run`, on Linux\n\n## Notes\n\n## Notes\n\n## See [the <em>notes</em>](#notes)\n\n<a id=\"kept\"></a>\n"

# (what the case shows, the files beside the other file, what the check of a.md reports)
CASES = [
    ("a link to a file and to a folder", "[o](docs/other.md) [d](docs/) [i](pic.png)", []),
    ("a missing file", "text\n[o](docs/nothing.md)", ["a.md:2: broken link docs/nothing.md (no file docs/nothing.md)"]),
    ("a heading of another file, code and punctuation dropped",
     "[o](docs/other.md#set-up-and-run-on-linux)", []),
    ("a heading that is not there", "[o](docs/other.md#set-up)",
     ['a.md:1: broken link docs/other.md#set-up (no heading "set-up" in docs/other.md)']),
    ("a heading with a link and HTML in it", "[s](docs/other.md#see-the-notes)", []),
    ("a repeated heading takes -1", "[n](docs/other.md#notes) [n](docs/other.md#notes-1)", []),
    ("a repeat beyond the last", "[n](docs/other.md#notes-2)",
     ['a.md:1: broken link docs/other.md#notes-2 (no heading "notes-2" in docs/other.md)']),
    ("an HTML id", "[k](docs/other.md#kept)", []),
    ("an anchor in the same file, ATX and setext", "# Top\n\nSub part\n---\n\n[t](#top) [s](#sub-part)", []),
    ("a missing anchor in the same file", "# Top\n[t](#bottom)", ['a.md:2: broken link #bottom (no heading "bottom" in a.md)']),
    ("links in code are not links", "`[x](nothing.md)`\n\n```\n[y](nothing.md)\n```\n", []),
    ("a heading inside code is no anchor", "```\n# Fake\n```\n[f](#fake)", ['a.md:4: broken link #fake (no heading "fake" in a.md)']),
    ("web addresses are not followed", "[w](https://example.org/x) [m](mailto:a@b.c)", []),
    ("an image that is missing", "![p](docs/none.png)", ["a.md:1: broken link docs/none.png (no file docs/none.png)"]),
    ("a link with a title, and a link whose text spans lines", "[o](docs/other.md \"the other\")\n[a\nb](docs/none.md)",
     ["a.md:3: broken link docs/none.md (no file docs/none.md)"]),
    ("a reference and its definition", "[o][other]\n\n[other]: docs/other.md#notes", []),
    ("a definition that leads nowhere", "[o][other]\n\n[other]: docs/gone.md",
     ["a.md:3: broken link docs/gone.md (no file docs/gone.md)"]),
    ("a reference without a definition", "[o][gone] and [gone too][]",
     ["a.md:1: broken link [gone] (no definition of the reference)",
      "a.md:1: broken link [gone too] (no definition of the reference)"]),
    ("outside the repository", "[x](../outside.md)", ["a.md:1: broken link ../outside.md (outside the repository)"]),
    ("a line of a source file", "[c](code.cpp#L2) [c](code.cpp#L1-L3)", []),
    ("a line past a source file's end, and a word anchor", "[c](code.cpp#L4) [c](code.cpp#main)",
     ["a.md:1: broken link code.cpp#L4 (code.cpp has 3 lines)",
      "a.md:1: broken link code.cpp#main (code.cpp is not Markdown and #main is no line)"]),
    ("an empty target", "[e]()", ["a.md:1: broken link  (empty target)"]),
]


class LinkCheck(unittest.TestCase):
    def test_cases(self):
        for what, text, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as parent:
                root = os.path.join(parent, "repo")
                os.makedirs(os.path.join(root, "docs"))
                files = {"a.md": text, "docs/other.md": OTHER, "pic.png": "", "code.cpp": "1\n2\n3\n"}
                for name, content in files.items():
                    with open(os.path.join(root, name), "w", encoding="utf-8") as file:
                        file.write(content)
                checker = check_links.Checker(root)
                self.assertEqual(checker.check(os.path.join(root, "a.md")), expected)

    def test_links_from_another_folder_resolve_from_there(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "docs"))
            for name, content in {"README.md": "# Linux\n", "docs/b.md": "[r](../README.md#linux) [w](../README.md#windows)"}.items():
                with open(os.path.join(root, name), "w", encoding="utf-8") as file:
                    file.write(content)
            report = check_links.Checker(root).check(os.path.join(root, "docs/b.md"))
            self.assertEqual(report, ['docs/b.md:1: broken link ../README.md#windows (no heading "windows" in README.md)'])


if __name__ == "__main__":
    unittest.main()
