#!/usr/bin/env bash
# Runs a gallery program into a fresh output folder, then checks the sheets it wrote
# (check_gallery.py):  run_gallery.sh <output folder> <program> [arguments]
set -euo pipefail
folder=$1
shift
rm -rf "$folder"
"$@"
python3 "$(dirname "$0")/check_gallery.py" "$folder"
