#!/usr/bin/env bash
# Checks that every C++ source and header of ours is formatted as the root
# .clang-format says, changing nothing: a dry run that fails on a difference.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "format-check: clang-format is missing (scripts/deps.sh installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "format-check: no sources found" >&2
  exit 1
fi
if ! printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run -Werror; then
  echo "format-check: the files above differ from .clang-format; clang-format -i formats them" >&2
  exit 1
fi
echo "format-check: ${#files[@]} files formatted"
