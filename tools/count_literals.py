#!/usr/bin/env python3
"""Counts numeric literals of 10 or more outside constant definitions.

Walks the game libraries' .cpp and .h files (not platform/, tests/, bench/,
fuzz/, tools/), strips comments, strings and character literals, and counts
each integer or floating literal whose value is at least 10 that does not
stand in a statement (or enum body) beginning with constexpr, const, or
static const. Prints the count per file and the total; -v lists each hit.
"""
import re
import sys
from pathlib import Path

LIBS = ["core", "font", "widgets", "screens", "puzzle", "storage", "menus", "app"]
NUM = re.compile(
    r"(?<![\w.])(0[xX][0-9a-fA-F']+|(?:\d[\d']*\.?[\d']*|\.\d[\d']*)(?:[eE][+-]?\d+)?)[uUlLfF]*(?![\w.])")


def strip(text):
    """Blanks comments, strings and char literals, keeping line breaks."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i)); i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j])); i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end])); i = end
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (j + 1 - i)); i = j + 1
        else:
            out.append(c); i += 1
    return "".join(out)


def drop_directives(code):
    """Blanks preprocessor lines (with their continuations)."""
    return re.sub(r"(?m)^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", lambda m: re.sub(r"[^\n]", " ", m.group(0)), code)


def statements(code):
    """Yields (start offset, text) of each statement-like span.

    Spans end at ';' '{' '}', except that an initialiser's braces after a
    constant's '=' stay inside its span."""
    start, depth, i = 0, 0, 0
    while i < len(code):
        c = code[i]
        if c in ";{}":
            head = code[start:i].strip()
            if c == "{" and is_const(head) and ("=" in head or head.endswith("]") or re.search(r"\w$", head)):
                # a constant's brace initialiser: run to its matching brace
                d, j = 0, i
                while j < len(code):
                    if code[j] == "{": d += 1
                    elif code[j] == "}":
                        d -= 1
                        if d == 0: break
                    j += 1
                i = j + 1
                continue
            yield start, code[start:i + 1]
            start = i + 1
        i += 1
    yield start, code[start:]


CONST = re.compile(r"^\s*(?:(?:inline|static|extern|template\s*<[^>]*>)\s+)*(?:constexpr|const|constinit)\b")
ENUM = re.compile(r"^\s*enum\b")


def is_const(head):
    return bool(CONST.match(head)) or bool(ENUM.match(head))


def value(tok):
    t = tok.replace("'", "")
    try:
        return int(t, 16) if t[:2] in ("0x", "0X") else float(t)
    except ValueError:
        return 0


def count(path, verbose):
    code = drop_directives(strip(path.read_text(encoding="utf-8")))
    hits = 0
    for start, span in statements(code):
        if is_const(span):
            continue
        # an enum body's values are names already
        for m in NUM.finditer(span):
            if value(m.group(1)) >= 10:
                hits += 1
                if verbose:
                    line = code.count("\n", 0, start + m.start()) + 1
                    print(f"  {path}:{line}: {m.group(0)}")
    return hits


def main():
    root = Path(sys.argv[-1]) if len(sys.argv) > 1 and not sys.argv[-1].startswith("-") else Path(".")
    verbose = "-v" in sys.argv
    total = 0
    for lib in LIBS:
        for p in sorted((root / lib).rglob("*")):
            if p.suffix in (".cpp", ".h") and p.is_file():
                n = count(p, verbose)
                if n and not verbose:
                    print(f"{n:5d} {p.relative_to(root)}")
                total += n
    print(f"{total:5d} total")


if __name__ == "__main__":
    main()
