#!/usr/bin/env bash
# Runs the skin generator twice into fresh folders and compares every file.
set -euo pipefail
generator="$1"; dejavu="$2"; texgyre="$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for run in a b; do
    "$generator" --fonts "$dejavu" --fonts "$texgyre" --skin "$work/$run/Default" --builtin "$work/$run/builtin" >/dev/null
done
diff -r "$work/a" "$work/b"
echo "identical: $(find "$work/a" -type f | wc -l) files"
