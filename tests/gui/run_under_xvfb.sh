#!/usr/bin/env bash
# Runs a program on a virtual display of its own, with HOME and the XDG folders
# in a temporary folder:  run_under_xvfb.sh <program> [arguments]
set -u
display=":$(( 500 + RANDOM % 400 ))"
home=$(mktemp -d)
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$home"' EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
sleep 0.2

# JUCE reports X errors it recovers from; the window managers it asks for atoms that
# a bare X server lacks, which is harmless.
"$@" 2> >(grep -v "BadAtom" >&2)
