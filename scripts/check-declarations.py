#!/usr/bin/env python3
"""Fails when a message id, an argument record or a class code is declared in
two places.

Every message id (MSG_... = value), every argument record (struct MSGS_...)
and every class code of the drawing (kClass... = 0x600NN) is declared once, in
the public header of the library that owns it; everyone else includes that
header. A second copy agrees only by chance and drifts, and a sender and an
answerer that disagree on a record corrupt each other's memory.

The check reads every C++ source and header of the tree and reports:
  - an id name given a value in two files, or two values in one (a header
    that lists ids by receiver may name one id in each receiver's
    namespace),
  - an id number given by two names in two files (an alias written as
    MSG_New = MSG_Old names the same declaration and is not a copy),
  - a record name defined in two places,
  - a class code name given a value in two files, or a class code number
    given by two names in two files, whatever their form (kLineClass = 0x60002
    beside kClassLine2; kClassNew = kClassOld is an alias). Only constants
    whose value is a class code (0x60000 to 0x600FF) count.
  - a message id written as a number where a declared name exists: a case
    label of a switch over messages, the id argument of Msg or MsgSlot, a
    comparison with idMsg, a constant of type MSGID. A number that matches a
    declared block code (MSGC_...) is reported with that name too. Where the
    number itself is the subject (a test of a numeric table), the file and
    number are listed in scripts/literal-ids-allowed.txt.
Exit status 1 with one line per finding, 0 when the tree is clean; the
copies listed in scripts/declarations-baseline.txt are still to be merged
and are not reported, and an entry that no longer has a copy must leave it;
so must an entry of the allow-list that no longer matches a number.

  scripts/check-declarations.py [root]
"""
import os
import re
import sys

# Copies that are still to be merged, one key a line (an id name, "id N", a
# record name, a class code name or "class 0xN"). The list only shrinks.
BASELINE = os.path.join("scripts", "declarations-baseline.txt")  # under the root
# Numbers that are themselves the subject where they stand: "path number" a
# line, the path from the root.
ALLOWED_LITERALS = os.path.join("scripts", "literal-ids-allowed.txt")
SOURCE_DIRS = ("app", "bench", "core", "engine", "fuzz", "plugins", "testsupport", "ui")
SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")

# An enumerator or constant MSG_Name = <expression> (not ==, and not an
# assignment in a statement: the left side starts a line or follows 'MSGID').
ID_DEF = re.compile(
    r"(?m)^\s*(?:(?:static\s+)?(?:inline\s+)?constexpr\s+(?:MSGID|uint32_t|unsigned|int)\s+)?"
    r"(?:enum\s*(?:\w+\s*)?(?::\s*\w+\s*)?\{\s*)?"
    r"(MSG_\w+)\s*=(?!=)\s*([^,;}/\n]+)")
BASE_DEF = re.compile(r"(?m)^\s*(MSGC_\w+)\s*=(?!=)\s*([^,;}/\n]+)")
RECORD_DEF = re.compile(r"\bstruct\s+(MSGS_\w+)\s*(?::[^{;]*)?\{")
# As ID_DEF, and also a later enumerator of a one-line enum.
CLASS_DEF = re.compile(
    r"(?m)(?:^\s*(?:(?:static\s+)?(?:inline\s+)?constexpr\s+(?:uint32_t|int32_t|unsigned|int)\s+)?"
    r"(?:enum\s*(?:\w+\s*)?(?::\s*\w+\s*)?\{\s*)?|,\s*)"
    r"(k[A-Z]\w*)\s*=(?!=)\s*([^,;}/\n]+)")
CLASS_CODES = range(0x60000, 0x60100)
NUMBER = r"(0[xX][0-9a-fA-F]+|\d+)[uUlL]*"
# Where a message id stands: the id argument of a send, a comparison with the
# received id, a constant of the id type (each name of a one-line list).
SEND_SITES = (
    re.compile(r"\bMsg\s*\(\s*" + NUMBER + r"\s*[,)]"),
    re.compile(r"\bMsgSlot\s*\(\s*[^,();]+,\s*" + NUMBER + r"\s*[,)]"),
    re.compile(r"\bidMsg\s*[!=]=\s*" + NUMBER + r"(?![\w.])"),
)
# A constant named MSG_... is a declaration, which the checks above judge.
CONSTANT_SITE = re.compile(r"(?:\bMSGID\s+(?:const\s+)?|(?<=,)\s*)(?!MSG_)\w+\s*(?:=|\{)\s*" + NUMBER + r"\s*[,;}]")
SWITCH = re.compile(r"\bswitch\s*\(")
CASE_NUMBER = re.compile(r"\bcase\s+" + NUMBER + r"\s*:")
CASE_NAME = re.compile(r"\bcase\s+(?:\w+::)*MSGC?_\w+\s*:")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"')


def sources(root):
    for top in SOURCE_DIRS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if name.endswith(SUFFIXES):
                    yield os.path.join(folder, name)


def strip(text):
    # Comments and strings go, lines stay, so the reported line numbers hold.
    blank = lambda m: re.sub(r"[^\n]", " ", m.group(0))
    return COMMENT.sub(blank, STRING.sub(blank, text))


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


def matching(text, pos, opening, closing):
    """The position after the bracket that closes the one at pos."""
    depth = 0
    for i in range(pos, len(text)):
        if text[i] == opening:
            depth += 1
        elif text[i] == closing:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def literal_ids(text):
    """(position, number, kind) of each number written where a message id
    stands; kind is "send" for an id sent or compared, "block" where a block
    code (MSGC_...) may stand as well. A constant of 0 is "no id"."""
    found = []
    for site in SEND_SITES:
        found += [(m.start(1), int(m.group(1), 0), "send") for m in site.finditer(text)]
    for m in CONSTANT_SITE.finditer(text):
        if not m.group(0).lstrip().startswith("MSGID"):
            # A later name of a list: only when the statement declares ids.
            start = max(text.rfind(c, 0, m.start()) for c in ";{}")
            if not re.match(r"\s*(?:static\s+)?(?:inline\s+)?(?:constexpr\s+|const\s+)*MSGID\b", text[start + 1:]):
                continue
        if int(m.group(1), 0):
            found.append((m.start(1), int(m.group(1), 0), "block"))
    # Case labels count in a switch over messages: on the received id or its
    # block, or one that names a message among its labels.
    for m in SWITCH.finditer(text):
        head_end = matching(text, m.end() - 1, "(", ")")
        subject = text[m.end():head_end - 1]
        brace = text.find("{", head_end)
        if brace < 0:
            continue
        body = text[brace:matching(text, brace, "{", "}")]
        if "idMsg" in subject or "MSGC_MASK" in subject or CASE_NAME.search(body):
            found += [(brace + c.start(1), int(c.group(1), 0), "block") for c in CASE_NUMBER.finditer(body)]
    return sorted(set(found))


def evaluate(expr, names):
    """The value of an id's expression (numbers, names, | + <<), or None."""
    expr = expr.strip()
    tokens = re.findall(r"0[xX][0-9a-fA-F]+|\d+|[A-Za-z_]\w*(?:::\w+)*|[|+<>()]+|\S", expr)
    out = []
    for t in tokens:
        if re.fullmatch(r"0[xX][0-9a-fA-F]+|\d+", t):
            out.append(str(int(t, 0)))
        elif re.fullmatch(r"[A-Za-z_]\w*(?:::\w+)*", t):
            value = names.get(t.split("::")[-1])
            if value is None:
                return None
            out.append(str(value))
        elif t in ("|", "+", "<<", "(", ")"):
            out.append(t)
        else:
            return None
    try:
        return eval(" ".join(out), {"__builtins__": {}}, {})  # digits and operators only
    except (SyntaxError, TypeError, ValueError):
        return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    ids = {}  # name -> [(where, expression)]
    bases = {}
    records = {}  # name -> [where]
    classes = {}  # name -> [(where, expression)]
    literals = []  # (file, line, number, kind)
    for path in sources(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = strip(f.read())
        rel = os.path.relpath(path, root)
        for m in ID_DEF.finditer(text):
            ids.setdefault(m.group(1), []).append((f"{rel}:{line_of(text, m.start(1))}", m.group(2)))
        for m in BASE_DEF.finditer(text):
            bases.setdefault(m.group(1), m.group(2))
        for m in RECORD_DEF.finditer(text):
            records.setdefault(m.group(1), []).append(f"{rel}:{line_of(text, m.start(1))}")
        for m in CLASS_DEF.finditer(text) if "0x600" in text or "kClass" in text else ():
            classes.setdefault(m.group(1), []).append((f"{rel}:{line_of(text, m.start(1))}", m.group(2)))
        literals += [(rel, line_of(text, pos), number, kind) for pos, number, kind in literal_ids(text)]

    # Values: the class bases first, then ids until nothing more resolves
    # (an id may be written in terms of another).
    names = {}
    for _ in range(4):
        for name, expr in bases.items():
            if name not in names:
                v = evaluate(expr, names)
                if v is not None:
                    names[name] = v
    pending = {(name, where, expr) for name, defs in ids.items() for where, expr in defs}
    values = {}  # (name, where) -> value
    while pending:
        done = set()
        for name, where, expr in pending:
            v = evaluate(expr, names)
            if v is not None:
                values[(name, where)] = v
                names.setdefault(name, v)
                done.add((name, where, expr))
        if not done:
            break
        pending -= done

    findings = []
    def file_of(where):
        return where.rsplit(":", 1)[0]

    for name, defs in sorted(ids.items()):
        # One header may declare a name once per receiver (a namespace each)
        # with the same value; a second file, or a second value, is a copy.
        files = {file_of(w) for w, _ in defs}
        vals = {values.get((name, w), e.strip()) for w, e in defs}
        if len(files) > 1 or len(vals) > 1:
            shown = ", ".join(f"{w} = {values.get((name, w), e.strip())}" for w, e in defs)
            findings.append((name, f"{name} is declared {len(defs)} times: {shown}"))
    by_number = {}
    for (name, where), v in values.items():
        expr = dict(ids[name])[where].strip()
        if re.fullmatch(r"(?:\w+::)*MSG_\w+", expr):
            continue  # an alias of a declared id
        by_number.setdefault(v, {}).setdefault(name, where)
    for v, named in sorted(by_number.items()):
        if len({file_of(w) for w in named.values()}) > 1:
            shown = ", ".join(f"{n} at {w}" for n, w in sorted(named.items()))
            findings.append((f"id {v}", f"id {v} has {len(named)} declarations: {shown}"))
    for name, wheres in sorted(records.items()):
        if len(wheres) > 1:
            findings.append((name, f"record {name} is defined {len(wheres)} times: {', '.join(wheres)}"))
    findings += class_findings(classes, file_of)
    literal_findings, unused = literal_id_findings(root, literals, values, names, bases)

    known = set()
    baseline = os.path.join(root, BASELINE)
    if os.path.exists(baseline):
        with open(baseline, encoding="utf-8") as f:
            known = {line.split("#")[0].strip() for line in f} - {""}
    new = [text for key, text in findings if key not in known]
    gone = sorted(known - {key for key, _ in findings})
    for text in new:
        print(text)
    for key in gone:
        print(f"{key} is declared once now: take it out of {BASELINE}")
    for text in literal_findings:
        print(text)
    for entry in unused:
        print(f"{entry} matches no number where an id stands: take it out of {ALLOWED_LITERALS}")
    if new or gone:
        print(f"{len(new)} duplicated declarations; declare each once and include it", file=sys.stderr)
    if literal_findings:
        print(f"{len(literal_findings)} message ids written as numbers; use the declared name", file=sys.stderr)
    return 1 if new or gone or literal_findings or unused else 0


def literal_id_findings(root, literals, values, names, bases):
    """The numbers written where a message id stands that have a declared
    name, less those the allow-list keeps; and the allow-list's entries that
    match nothing."""
    named = {}  # number -> names
    for (name, _), v in values.items():
        named.setdefault(v, set()).add(name)
    blocks = {}
    for name in bases:
        if names.get(name):  # a block code; the empty block 0 names nothing
            blocks.setdefault(names[name], set()).add(name)
    allowed = set()
    path = os.path.join(root, ALLOWED_LITERALS)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                fields = line.split("#")[0].split()
                if len(fields) == 2:
                    allowed.add((fields[0], int(fields[1], 0)))
    findings, used = [], set()
    for rel, line, number, kind in literals:
        known = named.get(number, set()) | (blocks.get(number, set()) if kind == "block" else set())
        if not known:
            continue
        if (rel, number) in allowed:
            used.add((rel, number))
            continue
        findings.append(f"{rel}:{line}: message id {number} is written as a number; its name is "
                        + " or ".join(sorted(known)))
    unused = [f"{rel} {number}" for rel, number in sorted(allowed - used)]
    return findings, unused


def class_findings(classes, file_of):
    """The class code constants declared twice: a name in two files or with
    two values, a number under two names in two files."""
    names, values = {}, {}  # name -> value; (name, where) -> value
    pending = {(name, where, expr) for name, defs in classes.items() for where, expr in defs}
    while pending:
        done = {(n, w, e) for n, w, e in pending if evaluate(e, names) is not None}
        if not done:
            break
        for name, where, expr in done:
            values[(name, where)] = evaluate(expr, names)
            names.setdefault(name, values[(name, where)])
        pending -= done
    findings = []
    by_number = {}
    for name, defs in sorted(classes.items()):
        defs = [(w, e) for w, e in defs if values.get((name, w)) in CLASS_CODES]
        if not defs:
            continue  # not a class code (a count, a control id)
        files = {file_of(w) for w, _ in defs}
        vals = {values[(name, w)] for w, _ in defs}
        # Other names (a class's own kOType) may repeat; their numbers may not.
        if name.startswith("kClass") and (len(files) > 1 or len(vals) > 1):
            shown = ", ".join(f"{w} = {values[(name, w)]:#x}" for w, _ in defs)
            findings.append((name, f"{name} is declared {len(defs)} times: {shown}"))
        for where, expr in defs:
            if not re.fullmatch(r"(?:\w+::)*k[A-Z]\w*", expr.strip()):
                by_number.setdefault(values[(name, where)], {}).setdefault(name, where)
    for v, named in sorted(by_number.items()):
        if len({file_of(w) for w in named.values()}) > 1:
            shown = ", ".join(f"{n} at {w}" for n, w in sorted(named.items()))
            findings.append((f"class {v:#x}", f"class {v:#x} has {len(named)} declarations: {shown}"))
    return findings


if __name__ == "__main__":
    sys.exit(main())
