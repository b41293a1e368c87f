#!/usr/bin/env bash
# Runs a program on a virtual display of its own, with HOME and the XDG folders
# in a temporary folder:  run_under_xvfb.sh <program> [arguments]
set -u
source "$(dirname "$0")/../support/virtual_display.sh"

# JUCE reports X errors it recovers from; the window managers it asks for atoms that
# a bare X server lacks, which is harmless.
"$@" 2> >(grep -v "BadAtom" >&2)
