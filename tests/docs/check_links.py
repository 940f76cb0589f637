#!/usr/bin/env python3
"""Follows every relative link of Markdown files and fails on any that leads nowhere.

    check_links.py ROOT [PATH...]

PATH (a file, or a folder whose *.md files are read, relative to ROOT; by default ROOT itself)
names the Markdown files to read. Each inline link and image, reference definition and HTML
href or src outside code is followed: its file (or folder) must exist inside ROOT, and its
#anchor must be one of the target's headings as GitHub makes anchors of them. Links with a
scheme (https:, mailto:) are not followed; a path from the file system's root is refused, as it
names something outside ROOT. Prints one line per broken link, FILE:LINE: TARGET: why, and exits
with 1 when there is any; 0 and a count when there is none; 2 on a wrong command line.
"""
import os
import re
import sys
import unicodedata
import urllib.parse

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
CODE_SPAN = re.compile(r"(`+)(?:.|\n)*?(?<!`)\1(?!`)")
INLINE_LINK = re.compile(
    r"!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*(<[^>]*>|[^)\s]+)(?:\s+(?:\"[^\"]*\"|'[^']*'))?\s*\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)", re.MULTILINE)
HTML_LINK = re.compile(r"<(?:a|img)\b[^>]*?\b(?:href|src)\s*=\s*\"([^\"]*)\"", re.IGNORECASE)
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
ATX_HEADING = re.compile(r"^ {0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$")
SETEXT_UNDERLINE = re.compile(r"^ {0,3}(=+|-+)[ \t]*$")


def blanked(match):
    """The matched text with every character but its line ends turned into a space."""
    return re.sub(r"[^\n]", " ", match.group(0))


def without_code(text):
    """The text with fenced code blocks and code spans blanked, line numbers kept."""
    lines = text.split("\n")
    fence = None
    for i, line in enumerate(lines):
        opening = FENCE.match(line)
        if fence is None and opening:
            fence = opening.group(1)[0] * len(opening.group(1))
            lines[i] = ""
        elif fence is not None:
            if line.strip().startswith(fence) and line.strip().strip(fence[0]) == "":
                fence = None
            lines[i] = ""
    return CODE_SPAN.sub(blanked, "\n".join(lines))


def heading_texts(text):
    """The headings' texts, in order, outside fenced code."""
    found = []
    lines = text.split("\n")
    fence = None
    for i, line in enumerate(lines):
        opening = FENCE.match(line)
        if fence is None and opening:
            fence = opening.group(1)[0]
            continue
        if fence is not None:
            if line.strip().startswith(fence * 3) and line.strip().strip(fence) == "":
                fence = None
            continue
        atx = ATX_HEADING.match(line)
        if atx:
            found.append(atx.group(2) or "")
        elif (i + 1 < len(lines) and line.strip() and SETEXT_UNDERLINE.match(lines[i + 1])
              and not line.startswith("    ") and not re.match(r"^ {0,3}([-*+]|\d+\.) ", line)):
            found.append(line.strip())
    return found


def slug(heading):
    """The anchor GitHub gives a heading: its text as shown, lower case, punctuation dropped,
    each space a hyphen."""
    shown = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    shown = re.sub(r"<[^>]+>", "", shown)
    shown = shown.replace("`", "")
    shown = re.sub(r"(\*+)(.+?)\1", r"\2", shown)
    kept = "".join(c for c in shown.lower()
                   if c.isalnum() or c in " -_" or unicodedata.category(c).startswith("M"))
    return kept.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        with open(path, encoding="utf-8") as source:
            texts = heading_texts(source.read())
        seen = {}
        made = set()
        for text in texts:
            base = slug(text)
            count = seen.get(base, 0)
            seen[base] = count + 1
            made.add(base if count == 0 else f"{base}-{count}")
        cache[path] = made
    return cache[path]


def link_targets(text):
    """(line number, target) for every link outside code."""
    plain = without_code(text)
    for pattern in (INLINE_LINK, REFERENCE, HTML_LINK):
        for match in pattern.finditer(plain):
            target = match.group(1)
            if target.startswith("<") and target.endswith(">"):
                target = target[1:-1]
            yield plain.count("\n", 0, match.start(1)) + 1, target


def problem(root, source, target):
    """Why the link leads nowhere, or None."""
    if SCHEME.match(target):
        return None
    address, _, fragment = target.partition("#")
    address = urllib.parse.unquote(address)
    fragment = urllib.parse.unquote(fragment)
    if address.startswith("/"):
        return "a path from the file system's root names nothing inside the folder"
    landing = os.path.normpath(os.path.join(os.path.dirname(source), address)) if address \
        else source
    if os.path.relpath(landing, root).split(os.sep)[0] == "..":
        return "it leads out of the folder"
    if not os.path.exists(landing):
        return "no such file"
    if fragment:
        if not landing.endswith(".md") or not os.path.isfile(landing):
            return f"#{fragment} in something that is no Markdown file"
        if fragment not in anchors(landing):
            return f"no heading of {os.path.relpath(landing, root)} makes the anchor #{fragment}"
    return None


def markdown_files(root, paths):
    for path in paths:
        full = os.path.join(root, path)
        if os.path.isdir(full):
            for here, folders, files in os.walk(full):
                folders.sort()
                for name in sorted(files):
                    if name.endswith(".md"):
                        yield os.path.join(here, name)
        elif os.path.isfile(full):
            yield full
        else:
            sys.exit(f"check_links.py: {full}: no such file or folder")


def main(arguments):
    if not arguments or arguments[0].startswith("-"):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    root = os.path.abspath(arguments[0])
    broken = links = files = 0
    for path in markdown_files(root, arguments[1:] or ["."]):
        files += 1
        with open(path, encoding="utf-8") as source:
            text = source.read()
        for line, target in link_targets(text):
            links += 1
            why = problem(root, path, target)
            if why:
                broken += 1
                print(f"{os.path.relpath(path, root)}:{line}: {target}: {why}")
    if broken:
        print(f"FAILED: {broken} of {links} links in {files} Markdown files lead nowhere")
        return 1
    print(f"every one of the {links} links in {files} Markdown files leads to its file and heading")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
