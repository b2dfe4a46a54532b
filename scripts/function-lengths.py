#!/usr/bin/env python3
"""Lists the longest function bodies of the C++ tree, longest first.

    scripts/function-lengths.py [--root DIR] [--most N] [PATH ...]

A function is a brace block opened at namespace or class level after a parameter list; its
length is its lines from the opening brace to the closing one, and its code lines those of
them that hold more than comments. Lambdas and local
classes count with the function that holds them. Comments and string literals are blanked
first, so braces inside them do not count. It reads text, not the language: a macro that
opens a block can mislead it, which the tree does not do.
"""

import argparse
import os
import re

FOLDERS = ["engine", "puzzle", "progress", "ui", "app", "screens", "tools", "tests", "bench",
           "fuzz"]
CONTROL = re.compile(r"\b(if|for|while|switch|catch|do|else)\s*(\(|$)")
CONTAINER = re.compile(r"\b(namespace|class|struct|union|enum)\b[^()]*$|extern\s*\"C\"\s*$")


def blank_comments_and_strings(text):
    """Comments and literals become spaces; newlines stay, so lines keep their numbers."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1 if j < n and text[j] == c else j, n)
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def functions(path):
    """(lines, code lines, first line, name) of each function body in the file: code lines
    leave out the blank ones and those holding only comments."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = blank_comments_and_strings(f.read())
    text = re.sub(r"^[ \t]*#.*$", "", text, flags=re.MULTILINE)  # preprocessor lines
    found, stack, header_start = [], [], 0
    line = 1
    for i, c in enumerate(text):
        if c == "\n":
            line += 1
        elif c in ";}" and all(kind == "container" for kind, _, _ in stack):
            header_start = i + 1
        if c == "{":
            header = text[header_start:i].strip()
            inside_function = any(kind == "function" for kind, _, _ in stack)
            if inside_function:
                stack.append(("block", line, None))
            elif CONTAINER.search(header) or header.endswith("=") or not header:
                stack.append(("container" if not header.endswith("=") else "block", line, None))
            elif ")" in header and not CONTROL.search(header.split("(")[0] + "("):
                name = re.sub(r"\s+", " ", header.split("(")[0]).split(" ")[-1]
                stack.append(("function", line, name))
            else:
                stack.append(("block", line, None))
            header_start = i + 1
        elif c == "}" and stack:
            kind, start, name = stack.pop()
            if kind == "function":
                body = text.split("\n")[start - 1:line]
                code = sum(1 for row in body if row.strip())
                found.append((line - start + 1, code, start, name))
            if all(k == "container" for k, _, _ in stack):
                header_start = i + 1
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--most", type=int, default=15)
    parser.add_argument("paths", nargs="*", help="folders or files (default: the code folders)")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    rows = []
    for start in args.paths or FOLDERS:
        start = os.path.join(root, start)
        walk = [(os.path.dirname(start), [], [os.path.basename(start)])] \
            if os.path.isfile(start) else os.walk(start)
        for top, _, files in walk:
            for name in files:
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(top, name)
                    rel = os.path.relpath(path, root)
                    rows += [(length, code, "%s:%d" % (rel, first), fn)
                             for length, code, first, fn in functions(path)]
    rows.sort(key=lambda row: (-row[0], row[2]))
    print("lines  code  %-50s function" % "where")
    for length, code, where, name in rows[:args.most]:
        print("%5d %5d  %-50s %s" % (length, code, where, name))


if __name__ == "__main__":
    main()
