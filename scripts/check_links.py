#!/usr/bin/env python3
"""Fails on a link in the project's Markdown files that leads nowhere.

Every inline link and image ([text](target), ![alt](target)) and every
reference definition ([label]: target) outside code must name a file or folder
of the repository, and its #anchor a heading of that file (as the repository
host makes them: lower case, punctuation dropped, spaces as hyphens, -1, -2
for repeats) or an id or name set in its HTML. A link into a file that is not
Markdown may carry a line anchor (#L12, #L12-L20) within the file's length.
Links with a scheme (https:, mailto:) are not followed. A reference use
([text][label]) needs its definition.

Usage: scripts/check_links.py [FILE.md...]
  (default: the Markdown files git tracks or would track, but not the
  documentation hand-offs, whose links are written for the file they go to)
Prints FILE:LINE: broken link TARGET (why) for each and exits with status 1.
"""

import os
import re
import subprocess
import sys
import unicodedata
import urllib.parse

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
ATX_HEADING = re.compile(r"^ {0,3}#{1,6}(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$")
SETEXT_UNDERLINE = re.compile(r"^ {0,3}(=+|-+)[ \t]*$")
HTML_ID = re.compile(r"""<[a-zA-Z][^>]*?\s(?:id|name)\s*=\s*["']([^"']+)["']""")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
# The target of an inline link or image: up to the closing parenthesis, with
# an optional title. Angle brackets allow spaces in the target.
INLINE_TARGET = re.compile(r"\]\(\s*(<[^>]*>|[^\s()]*(?:\([^\s()]*\)[^\s()]*)*)(?:\s+(?:\"[^\"]*\"|'[^']*'))?\s*\)")
REFERENCE_DEFINITION = re.compile(r"^ {0,3}\[([^\]]+)\]:\s*(<[^>]*>|\S+)")
REFERENCE_USE = re.compile(r"\]\[([^\]]*)\]")
SCHEME = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:|^//")
LINE_ANCHOR = re.compile(r"^L(\d+)(?:-L(\d+))?$")


def prose_lines(text):
    """(line number, line) of the lines outside fenced code blocks."""
    fence = None
    for number, line in enumerate(text.split("\n"), 1):
        opening = FENCE.match(line)
        if fence is None:
            if opening:
                fence = opening.group(1)
                continue
            yield number, line
        elif opening and opening.group(1)[0] == fence[0] and len(opening.group(1)) >= len(fence):
            if not line.strip()[len(opening.group(1)):].strip():
                fence = None


def without_code_spans(line):
    return CODE_SPAN.sub(lambda match: " " * len(match.group(0)), line)


def heading_text(markdown):
    """What a heading reads as: links as their text, no HTML tags. The slug's
    filter drops code and emphasis marks, which are not letters."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", markdown)
    return re.sub(r"<[^>]+>", "", text)


def slug(text):
    kept = []
    for char in heading_text(text).strip().lower():
        category = unicodedata.category(char)
        if char in " -" or category[0] in "LMN" or category == "Pc":
            kept.append("-" if char == " " else char)
    return "".join(kept)


def anchors(text):
    """Every anchor a Markdown file offers: its headings' slugs and its HTML ids."""
    found = set()
    seen = {}
    previous = None
    for _, line in prose_lines(text):
        heading = None
        atx = ATX_HEADING.match(line)
        if atx:
            heading = atx.group(1) or ""
        elif previous and previous.strip() and SETEXT_UNDERLINE.match(line) and not line.lstrip().startswith("- "):
            heading = previous.strip()
        if heading is not None:
            base = slug(heading)
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else f"{base}-{count}")
        found.update(HTML_ID.findall(line))
        previous = None if atx else line
    return found


def links(text):
    """(line number, target) of every link outside code, and the labels
    used without a definition as (line number, None, label)."""
    definitions = set()
    uses = []
    targets = []
    for number, line in prose_lines(text):
        line = without_code_spans(line)
        definition = REFERENCE_DEFINITION.match(line)
        if definition:
            definitions.add(definition.group(1).strip().lower())
            targets.append((number, definition.group(2)))
            continue
        for match in INLINE_TARGET.finditer(line):
            targets.append((number, match.group(1)))
        for match in REFERENCE_USE.finditer(line):
            label = match.group(1).strip().lower()
            if label:
                uses.append((number, label))
            else:
                # [label][]: the label is the bracketed text before it.
                start = line.rfind("[", 0, match.start())
                uses.append((number, line[start + 1:match.start()].strip().lower()))
    missing = [(number, label) for number, label in uses if label not in definitions]
    return targets, missing


class Checker:
    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.cache = {}

    def file_anchors(self, path):
        if path not in self.cache:
            with open(path, encoding="utf-8") as file:
                self.cache[path] = anchors(file.read())
        return self.cache[path]

    def problem(self, source, target):
        """Why TARGET, written in the file SOURCE, leads nowhere; None if it resolves."""
        if target.startswith("<") and target.endswith(">"):
            target = target[1:-1]
        if not target:
            return "empty target"
        if SCHEME.match(target):
            return None
        path, _, anchor = target.partition("#")
        path = urllib.parse.unquote(path)
        anchor = urllib.parse.unquote(anchor)
        if not path:
            resolved = source
        elif path.startswith("/"):
            resolved = os.path.join(self.root, path.lstrip("/"))
        else:
            resolved = os.path.join(os.path.dirname(source), path)
        resolved = os.path.realpath(resolved)
        shown = os.path.relpath(resolved, self.root)
        if os.path.commonpath([resolved, self.root]) != self.root:
            return "outside the repository"
        if not os.path.exists(resolved):
            return f"no file {shown}"
        if not anchor:
            return None
        if os.path.isdir(resolved):
            return f"an anchor into the folder {shown}"
        if resolved.endswith(".md"):
            if anchor not in self.file_anchors(resolved):
                return f'no heading "{anchor}" in {shown}'
            return None
        line_anchor = LINE_ANCHOR.match(anchor)
        if not line_anchor:
            return f"{shown} is not Markdown and #{anchor} is no line"
        with open(resolved, encoding="utf-8", errors="replace") as file:
            length = sum(1 for _ in file)
        last = int(line_anchor.group(2) or line_anchor.group(1))
        if last > length:
            return f"{shown} has {length} lines"
        return None

    def check(self, path):
        """FILE:LINE: lines for the broken links of the Markdown file PATH."""
        source = os.path.realpath(path)
        with open(source, encoding="utf-8") as file:
            targets, missing = links(file.read())
        shown = os.path.relpath(source, self.root)
        report = []
        for number, target in targets:
            why = self.problem(source, target)
            if why:
                report.append(f"{shown}:{number}: broken link {target} ({why})")
        for number, label in missing:
            report.append(f"{shown}:{number}: broken link [{label}] (no definition of the reference)")
        return report


def project_markdown(root):
    listed = subprocess.run(
        ["git", "ls-files", "--cached", "--others", "--exclude-standard", "--", "*.md"],
        cwd=root, check=True, capture_output=True, text=True).stdout.split()
    return sorted({os.path.join(root, path) for path in listed
                   if os.path.isfile(os.path.join(root, path))
                   and not re.fullmatch(r"handoff-.*\.md", os.path.basename(path))})


def main(arguments):
    root = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    files = arguments or project_markdown(root)
    checker = Checker(root)
    report = []
    for path in files:
        report.extend(checker.check(path))
    for line in report:
        print(line)
    if report:
        print(f"check_links: broken links: {len(report)}", file=sys.stderr)
        return 1
    print(f"check_links: the links of {len(files)} Markdown files resolve")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
