"""The mutants of a C++ source: each one small change on one line, found by reading the code as
tokens, not by compiling it. Comments, string and character literals and preprocessor lines are
never changed. The code is clang-formatted, so a binary operator has a space on each side: that
is how `a < b` is told from `std::array<int, 2>`, `a * b` from `T* p` and `a && b` from `T&& r`.
"""

import re
from dataclasses import dataclass


@dataclass(frozen=True)
class Mutant:
    path: str  # relative to the project
    line: int  # 1-based
    column: int  # 1-based, where the change starts
    operator: str
    original: str  # the whole line as it was
    mutated: str  # the whole line as the mutant has it


# Each spaced binary operator and what it becomes.
SWAPS = {
    "==": ["!="],
    "!=": ["=="],
    "<": ["<=", ">"],
    "<=": ["<", ">"],
    ">": [">=", "<"],
    ">=": [">", "<"],
    "&&": ["||"],
    "||": ["&&"],
    "+": ["-"],
    "-": ["+"],
    "*": ["/"],
    "/": ["*"],
    "%": ["*"],
}
OPERATOR_KIND = {
    "==": "equality", "!=": "equality",
    "<": "relational", "<=": "relational", ">": "relational", ">=": "relational",
    "&&": "logical", "||": "logical",
    "+": "arithmetic", "-": "arithmetic", "*": "arithmetic", "/": "arithmetic", "%": "arithmetic",
}

_TOKEN = re.compile(
    r"""(?P<space>\s+)
      | (?P<number>(?:0[xX][0-9a-fA-F']+|0[bB][01']+|\d[\d']*(?:\.\d*)?(?:[eE][+-]?\d+)?|\.\d+(?:[eE][+-]?\d+)?)[uUlLfF]*)
      | (?P<word>[A-Za-z_]\w*)
      | (?P<op>\|\||&&|==|!=|<=|>=|<<=|>>=|<<|>>|->|::|\+\+|--|[-+*/%]=|[&|^]=|[-+*/%<>!=&|^~?:;,.(){}\[\]])
      | (?P<other>.)""",
    re.VERBOSE,
)


def code_spans(lines):
    """For each line, the text with comments and literals blanked to spaces (so that positions
    stay), or None for a line that belongs to the preprocessor."""
    out = []
    in_comment = False
    raw_end = None  # the closing delimiter of a raw string left open
    continued = False  # a preprocessor line ending in a backslash
    for text in lines:
        if continued or (not in_comment and raw_end is None and text.lstrip().startswith("#")):
            continued = text.rstrip().endswith("\\")
            out.append(None)
            continue
        chars = list(text)
        i = 0
        while i < len(chars):
            if raw_end is not None:
                end = text.find(raw_end, i)
                stop = len(chars) if end < 0 else end + len(raw_end)
                for k in range(i, stop):
                    chars[k] = " "
                raw_end = None if end >= 0 else raw_end
                i = stop
                continue
            if in_comment:
                end = text.find("*/", i)
                stop = len(chars) if end < 0 else end + 2
                for k in range(i, stop):
                    chars[k] = " "
                in_comment = end < 0
                i = stop
                continue
            c = text[i]
            if text.startswith("//", i):
                for k in range(i, len(chars)):
                    chars[k] = " "
                break
            if text.startswith("/*", i):
                in_comment = True
                continue
            raw = re.match(r'(?:u8|u|U|L)?R"([^()\\\s]{0,16})\(', text[i:])
            if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
                raw_end = ")" + raw.group(1) + '"'
                for k in range(i, i + raw.end()):
                    chars[k] = " "
                i += raw.end()
                continue
            if c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
                k = i + 1
                while k < len(text) and text[k] != c:
                    k += 2 if text[k] == "\\" else 1
                for j in range(i, min(k + 1, len(chars))):
                    chars[j] = " "
                i = k + 1
                continue
            i += 1
        out.append("".join(chars))
    return out


def _tokens(code):
    return [(m.lastgroup, m.group(), m.start()) for m in _TOKEN.finditer(code)]


def _replace(text, start, old, new):
    return text[:start] + new + text[start + len(old):]


def _binary_operators(path, number, text, code, toks, out):
    for index, (kind, value, start) in enumerate(toks):
        if kind != "op" or value not in SWAPS:
            continue
        before = code[start - 1] if start > 0 else ""
        end = start + len(value)
        # A line may end with its operator, the expression going on below.
        after = code[end] if end < len(code) else " "
        if before != " " or after != " ":
            continue
        # `template <typename T>`, `operator<`: angle brackets and operator names, not comparisons.
        previous = [t for t in toks[:index] if t[0] != "space"]
        if previous and previous[-1][1] in ("template", "operator"):
            continue
        if not previous or previous[-1][1] in ("(", ",", "=", "return", "{", "?", ":"):
            # A leading `-` or `*` here is unary or a declaration, not a binary operator.
            if value in ("-", "*", "+", "&&"):
                continue
        for new in SWAPS[value]:
            out.append(Mutant(path, number, start + 1, OPERATOR_KIND[value], text,
                              _replace(text, start, value, new)))


def _negations(path, number, text, toks, out):
    for index, (kind, value, start) in enumerate(toks):
        if kind == "op" and value == "!" and index + 1 < len(toks):
            following = toks[index + 1]
            if following[0] in ("word", "op") and following[1] not in ("=",):
                if following[0] == "op" and following[1] != "(":
                    continue
                out.append(Mutant(path, number, start + 1, "negation", text,
                                  _replace(text, start, "!", "")))


def _literals(path, number, text, toks, out):
    for index, (kind, value, start) in enumerate(toks):
        if kind == "word" and value in ("true", "false"):
            out.append(Mutant(path, number, start + 1, "boolean", text,
                              _replace(text, start, value, "false" if value == "true" else "true")))
        if kind != "number":
            continue
        integer = re.fullmatch(r"(0[xX][0-9a-fA-F']+|0[bB][01']+|\d[\d']*)([uUlL]*)", value)
        if integer is None:
            continue  # a floating-point literal
        body, suffix = integer.group(1), integer.group(2)
        clean = body.replace("'", "")
        hexadecimal = clean[:2].lower() == "0x"
        if hexadecimal:
            n = int(clean, 16)
        elif clean[:2].lower() == "0b":
            n = int(clean[2:], 2)
        elif len(clean) > 1 and clean[0] == "0":
            n = int(clean, 8)
        else:
            n = int(clean)
        for name, m in (("boundary+1", n + 1), ("boundary-1", n - 1)):
            if m < 0:
                continue
            shown = (hex(m) if hexadecimal else str(m)) + suffix
            out.append(Mutant(path, number, start + 1, name, text, _replace(text, start, value, shown)))


_STATEMENT = re.compile(r"^(\s*)([A-Za-z_][\w:.\->\[\]()*]*?)\s*(\(.*\)|[-+*/%&|^]?=[^=].*);\s*$")


def _balanced(text):
    depth = 0
    for c in text:
        depth += c in "([{"
        depth -= c in ")]}"
        if depth < 0:
            return False
    return depth == 0


def _deletion(path, number, text, code, previous_code, out):
    stripped = code.strip()
    if not stripped.endswith(";") or not _balanced(stripped):
        return
    if previous_code is not None and previous_code.strip() and previous_code.rstrip()[-1] not in ";{}:":
        return
    match = _STATEMENT.match(code)
    if not match:
        return
    head = match.group(2)
    first = re.match(r"[A-Za-z_]\w*", head)
    if first and first.group() in ("return", "break", "continue", "case", "default", "goto", "delete",
                                   "throw", "using", "typedef", "static_assert", "if", "while", "for",
                                   "switch", "else", "do", "const", "constexpr", "static", "auto"):
        return
    indent = match.group(1)
    if not indent:
        return  # outside any function body
    out.append(Mutant(path, number, len(indent) + 1, "deletion", text, ""))


def _split_arguments(code, open_index):
    """The top-level arguments of the call whose `(` is at open_index, as (start, end) pairs, and
    the index of its `)`; None when the call doesn't close on this line."""
    depth = 0
    parts = []
    start = open_index + 1
    for i in range(open_index, len(code)):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                parts.append((start, i))
                return parts, i
        elif c == "," and depth == 1:
            parts.append((start, i))
            start = i + 1
        elif c == "<" and depth == 1 and code[i - 1:i] != " ":
            return None  # a template argument list: its commas aren't the call's
    return None


def _declares(toks, name_index):
    """Whether the name at name_index is declared here (a function's parameters follow it) rather
    than called: a type stands before it, as in `int f(`, `double& g(`, `void A::h(`."""
    i = name_index - 1
    while i >= 1 and toks[i][1] == "::" and toks[i - 1][0] == "word":
        i -= 2  # a qualified name: look before its first part
    while i >= 0 and toks[i][0] == "space":
        i -= 1
    if i < 0:
        return False
    kind, value, _ = toks[i]
    if kind == "word":
        return value not in ("return", "else", "case", "co_return", "throw", "new", "delete")
    return value in ("&", "*", "&&", ">") and i + 1 < len(toks) and toks[i + 1][0] == "space"


def _swapped_arguments(path, number, text, code, toks, out):
    for index, (kind, value, start) in enumerate(toks):
        if kind != "op" or value != "(" or index == 0:
            continue
        callee = toks[index - 1]
        if callee[0] != "word" or callee[1] in ("if", "while", "for", "switch", "return", "sizeof",
                                                 "decltype", "alignof", "static_assert", "catch"):
            continue
        if _declares(toks, index - 1):
            continue
        split = _split_arguments(code, start)
        if split is None:
            continue
        parts, _ = split
        for a, b in zip(parts, parts[1:]):
            left, right = text[a[0]:a[1]].strip(), text[b[0]:b[1]].strip()
            if not left or not right or left == right:
                continue
            la = a[0] + len(text[a[0]:a[1]]) - len(text[a[0]:a[1]].lstrip())
            rb = b[0] + len(text[b[0]:b[1]]) - len(text[b[0]:b[1]].lstrip())
            mutated = text[:la] + right + text[la + len(left):rb] + left + text[rb + len(right):]
            out.append(Mutant(path, number, la + 1, "swapped arguments", text, mutated))


def mutants_of(path, source):
    """Every mutant of one file's text, in line order."""
    lines = source.split("\n")
    spans = code_spans(lines)
    out = []
    previous = None
    for number, (text, code) in enumerate(zip(lines, spans), start=1):
        if code is None:
            previous = None
            continue
        if "static_assert" in code:
            previous = code
            continue
        toks = _tokens(code)
        _binary_operators(path, number, text, code, toks, out)
        _negations(path, number, text, toks, out)
        _literals(path, number, text, toks, out)
        _deletion(path, number, text, code, previous, out)
        _swapped_arguments(path, number, text, code, toks, out)
        if code.strip():
            previous = code
    return out


def apply(source, mutant):
    """The file's text with the mutant in it; the line numbers stay as they were."""
    lines = source.split("\n")
    if lines[mutant.line - 1] != mutant.original:
        raise ValueError("%s:%d is not the line the mutant was made from" % (mutant.path, mutant.line))
    lines[mutant.line - 1] = mutant.mutated
    return "\n".join(lines)
