#!/usr/bin/env bash
# Runs the converter window test on a virtual display, with HOME and the XDG
# folders in a temporary folder. Usage: run_window_test.sh <test program> [screenshot.png]
# (THUD_TEST_SCALE=2 XVFB_SCREEN=2048x1536x24 for the pictures at 200 %)
set -u
program="$1"
screenshot="${2:-}"
XVFB_SCREEN=${XVFB_SCREEN:-1024x768x24}
source "$(dirname "$0")/../support/virtual_display.sh"
export TMPDIR="$home"

# A bound that only ends a hung run: each step of the program has its own.
timeout 600 "$program" "$screenshot"
