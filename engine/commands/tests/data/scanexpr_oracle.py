# The typed-number grammar read independently of the C++ scanner, evaluated
# with python's own arithmetic: doubles with float operations, integers with
# int operations and division truncated toward zero. Input lines are
# "mode<TAB>text"; variables arrive first as "var<TAB>name<TAB>text" lines.
# Each answer line is "N v1 v2 ..." (repr of the values) or "0".
import math
import sys

variables = {}


class Invalid(Exception):
    pass


def expand(text):
    # A "$" reference runs up to and including the next ")"; its text is read in place.
    out, i, depth = "", 0, 0
    while i < len(text):
        if text[i] == "$":
            j = text.find(")", i)
            j = len(text) if j < 0 else j + 1
            ref = text[i:j]
            if not (ref.startswith("$(") and ref.endswith(")")) or ref[2:-1] not in variables:
                raise Invalid()
            out += expand(variables[ref[2:-1]])
            i = j
        else:
            out += text[i]
            i += 1
    return out


def number(s, i):
    while i < len(s) and s[i] == " ":
        i += 1
    neg = False
    if i < len(s) and s[i] in "+-":
        neg = s[i] == "-"
        i += 1
    if s[i:i + 2] in ("0x", "0X"):
        j = i + 2
        while j < len(s) and s[j] in "0123456789abcdefABCDEF":
            j += 1
        if j == i + 2:
            raise Invalid()
        iv = int(s[i + 2:j], 16)
        fv = float(iv)
    else:
        j = i
        while j < len(s) and (s[j].isdigit() and s[j].isascii() or (s[j] == "." and "." not in s[i:j])):
            j += 1
        body = s[i:j]
        if not any(c.isdigit() for c in body):
            raise Invalid()
        if "." in body and j < len(s) and s[j] in "eE":
            k = j + 1
            if k < len(s) and s[k] in "+-":
                k += 1
            e0 = k
            while k < len(s) and s[k].isdigit() and s[k].isascii():
                k += 1
            if k == e0:
                raise Invalid()
            fv = float(body + "e" + s[j + 1:k])
            j = k
        else:
            fv = float(body if body != "." else "x")
        whole = body.split(".")[0]
        iv = int(whole) if whole else 0
    if neg:
        iv, fv = -iv, -fv
    return (fv, iv), j


def apply(op, a, b, ints):
    (fa, ia), (fb, ib) = a, b
    if op == "+":
        return (fa + fb, ia + ib)
    if op == "-":
        return (fa - fb, ia - ib)
    if op == "*":
        return (fa * fb, ia * ib)
    if (ib == 0) if ints else (fb == 0.0):
        raise Invalid()
    q = 0 if ib == 0 else abs(ia) // abs(ib) * (1 if (ia < 0) == (ib < 0) else -1)
    return (fa / fb if fb != 0.0 else 0.0, q)


def scan(mode, text):
    s = expand(text)
    ints = mode == 4
    values, i = [], 0
    while True:
        vals, ops = [], []
        v, i = number(s, i)
        vals.append(v)
        while True:
            while i < len(s) and s[i] == " ":
                i += 1
            c = s[i] if i < len(s) else ""
            if c in ("", ","):
                break
            if c not in "+-*/":
                raise Invalid()
            prec = 1 if c in "+-" else 2
            while ops and (1 if ops[-1] in "+-" else 2) >= prec:
                b = vals.pop()
                vals.append(apply(ops.pop(), vals.pop(), b, ints))
            ops.append(c)
            v, i = number(s, i + 1)
            vals.append(v)
        while ops:
            b = vals.pop()
            vals.append(apply(ops.pop(), vals.pop(), b, ints))
        values.append(vals[0])
        if i >= len(s):
            return values
        i += 1


for line in sys.stdin.read().split("\n"):
    if not line:
        continue
    parts = line.split("\t")
    if parts[0] == "var":
        variables[parts[1]] = parts[2]
        continue
    mode = int(parts[0])
    try:
        vals = scan(mode, parts[1])
        if len(vals) > 10:
            raise Invalid()
        # Beyond the range of a double is no number where doubles are written.
        if mode != 4 and not all(math.isfinite(fv) for fv, iv in vals):
            raise Invalid()
        out = [str(((iv + 2**31) % 2**32) - 2**31) if mode == 4 else repr(fv) for fv, iv in vals]
        print(len(vals), *out)
    except (Invalid, IndexError, ValueError):
        print(0)
