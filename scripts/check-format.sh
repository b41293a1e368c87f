#!/usr/bin/env bash
# Checks that every C++ source of the product, its tests, tools, converter and
# benchmarks is laid out as .clang-format says; lists the files that are not and
# exits non-zero. Nothing is changed: `clang-format-14 -i <file>` formats one.
#   bash scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# Versions of clang-format lay out the same file differently: the check is made with one.
format=""
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" > /dev/null && "$candidate" --version | grep -q 'version 14\.'; then
        format="$candidate"
        break
    fi
done
if [ -z "$format" ]; then
    echo "check-format: clang-format 14 is missing (scripts/install-dependencies.sh installs it)" >&2
    exit 2
fi

folders=(Source tests tools converter benchmarks)
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    # tracked files and new ones not yet added, never the build trees
    list() { git ls-files -z --cached --others --exclude-standard -- "${folders[@]/%//*.h}" "${folders[@]/%//*.cpp}"; }
else
    list() { find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0; }
fi

unformatted=$(list | xargs -0 -r -n 16 -P "$(nproc)" bash -c '
    for file; do
        [ -f "$file" ] || continue
        "'"$format"'" --dry-run -Werror --style=file "$file" > /dev/null 2>&1 || echo "$file"
    done' _ | sort)

if [ -n "$unformatted" ]; then
    echo "check-format: these files differ from .clang-format ($format -i <file> formats one):" >&2
    echo "$unformatted" >&2
    exit 1
fi
echo "check-format: every source is formatted"
