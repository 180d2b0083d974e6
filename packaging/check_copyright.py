#!/usr/bin/env python3
"""Checks a Debian copyright file against the project's LICENSE: that it is in
the machine-readable format, that a Files: * paragraph comes first, that every
licence named has its text, and that holder and text are LICENSE's own.
lintian reads a binary package's copyright file only as text, so nothing else
catches the two drifting apart.
Usage: check_copyright.py COPYRIGHT LICENSE"""
import re
import sys

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


def paragraphs(text):
    """The file's paragraphs as dicts; a continuation line " ." is an empty line."""
    result = []
    for block in text.strip().split("\n\n"):
        fields, name = {}, None
        for line in block.split("\n"):
            if line.startswith(" ") and name:
                fields[name] += "\n" + ("" if line == " ." else line[1:])
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        result.append(fields)
    return result


def problem(copyright_text, licence):
    found = paragraphs(copyright_text)
    if found[0].get("Format") != FORMAT:
        return "the first paragraph does not name the machine-readable format 1.0"
    files = [p for p in found if "Files" in p]
    texts = {p["License"].partition("\n")[0]: p["License"].partition("\n")[2]
             for p in found if "Files" not in p and "License" in p}
    if not files or files[0]["Files"] != "*":
        return "no Files: * paragraph comes first"
    holder = re.search(r"^Copyright \(c\) (.+)$", licence, re.M)
    if holder is None:
        return "LICENSE has no line 'Copyright (c) ...'"
    for p in files:
        if p.get("Copyright") != holder.group(1):
            return f"Files: {p['Files']} has Copyright: {p.get('Copyright')}; LICENSE says {holder.group(1)}"
        if p.get("License") not in texts:
            return f"Files: {p['Files']} names the licence '{p.get('License')}' but gives no text for it"
    # The permission notice and disclaimer, compared word by word, since
    # the two files wrap and indent it differently.
    if texts[files[0]["License"]].split() != licence[holder.end():].split():
        return "the licence text of Files: * differs from LICENSE"
    return None


def main():
    copyright_path, licence_path = sys.argv[1:]
    with open(copyright_path, encoding="utf-8") as copyright_file, open(licence_path, encoding="utf-8") as licence:
        why = problem(copyright_file.read(), licence.read())
    if why:
        sys.exit(f"{copyright_path}: {why}")


main()
