#!/usr/bin/python3
# Fails when the core library exports a symbol that is no part of its public
# API: a name that no public header declares, or one of the internal
# namespaces (svc, sys, xpmgr) or the standard library's. The sanitizers' own
# symbols and the names given after the folder (exported for tests) pass.
#   check_exports.py <libtarnc.so> <public include folder> [allowed name...]
import pathlib
import re
import subprocess
import sys

lib, include_dir, allowed = sys.argv[1], pathlib.Path(sys.argv[2]), set(sys.argv[3:])
words = set()
for header in include_dir.rglob("*.h"):
    words.update(re.findall(r"[A-Za-z_]\w*", header.read_text(encoding="utf-8")))

try:
    nm = subprocess.run(["nm", "-DC", "--defined-only", lib], capture_output=True, text=True, check=True)
except (OSError, subprocess.CalledProcessError) as e:
    sys.exit(f"check_exports: nm could not list {lib}: {e}")


def strip_templates(name):
    while True:
        stripped = re.sub(r"<[^<>]*>", "", name)
        if stripped == name:
            return name
        name = stripped


bad = []
symbols = 0
for line in nm.stdout.splitlines():
    parts = line.split(" ", 2)
    if len(parts) < 3:
        continue
    symbols += 1
    name = parts[2]
    if name.startswith("__"):
        continue
    name = re.sub(r"^(vtable|typeinfo|typeinfo name|VTT|construction vtable) for ", "", name)
    name = re.sub(r"\[abi:\w+\]", "", name)
    base = strip_templates(name.split("(")[0]).strip()
    if base in allowed:
        continue
    if re.match(r"(std|svc|sys|xpmgr|__gnu_cxx)::", base):
        bad.append(line)
        continue
    parts = [p for p in base.split("::") if p]
    if parts and parts[-1].startswith("operator"):
        parts = parts[:-1]
    if not parts:
        continue
    if parts[-1].lstrip("~") not in words:
        bad.append(line)

if symbols == 0:
    sys.exit(f"check_exports: {lib} exports nothing")
if bad:
    print("Exported but not in the public headers:")
    print("\n".join(bad))
    sys.exit(1)
print(f"check_exports: {symbols} symbols, all of the public API")
