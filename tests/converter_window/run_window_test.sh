#!/usr/bin/env bash
# Runs the converter window test on a virtual display, with HOME and the XDG
# folders in a temporary folder. Usage: run_window_test.sh <test program> [screenshot.png]
set -u
program="$1"
screenshot="${2:-}"
display=":$(( 500 + RANDOM % 400 ))"
home=$(mktemp -d)
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" TMPDIR="$home"

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$home"' EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

timeout 60 "$program" "$screenshot"
