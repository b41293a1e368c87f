#!/usr/bin/env bash
# The Standalone app and a JACK server that comes and goes (jackd with the dummy
# driver, a server name of this run's own), on a virtual display:
#   1. started with no server and ALSA "<< none >>" kept in its audio settings: libjack's
#      complaints ("Cannot connect to server socket") are not printed, and the title bar
#      says there is no audio device;
#   2. a server started: the app connects by itself (its ports appear in jack_lsp);
#   3. the server stopped: the title bar says the audio stopped;
#   4. the server started again: the app's ports are back, with no click in the window.
# jack_lsp's lists before and after the restart are printed.
#
#   standalone_jack_reconnect.sh <app>
set -u
app="$1"
for tool in jackd jack_lsp; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: this test needs it (Debian package jackd2)"; exit 1; }
done
source "$(dirname "$0")/../support/virtual_display.sh"
source "$(dirname "$0")/../support/standalone_audio_setup.sh"

product=$(basename "$app")
export JACK_DEFAULT_SERVER="thud-test-$$-$RANDOM"
export JACK_NO_AUDIO_RESERVATION=1
# ALSA "<< none >>" kept: the app falls back to a device that is there. The test expects
# ALSA to offer none (a machine without sound card, as the test machines): JACK alone can play.
keep_audio_setup ALSA ""

jackd_pid=""
start_server() {
    jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >>"$home/jackd.log" 2>&1 &
    jackd_pid=$!
}
stop_server() {
    kill "$jackd_pid" 2>/dev/null
    wait "$jackd_pid" 2>/dev/null
    jackd_pid=""
}

"$app" >"$home/app.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; [ -n "$jackd_pid" ] && kill $jackd_pid 2>/dev/null; [ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -rf "$home"' EXIT

status=0
fail() { echo "FAIL: $*"; status=1; }

if ! wait_for_window "$pid"; then
    echo "no window appeared"; cat "$home/app.log"; exit 1
fi

# wait_for WHAT COMMAND...: until the command succeeds; the bound only ends a failing run.
wait_for() {
    local what="$1"; shift
    for _ in $(seq 600); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || { fail "the app ended while waiting for $what"; return 1; }
        sleep 0.1
    done
    fail "$what"
    return 1
}
title_says() { xdotool getwindowname "$window" 2>/dev/null | grep -q -- "$1"; }
ports_there() { jack_lsp 2>/dev/null | grep -qx "$product:out_1" && jack_lsp 2>/dev/null | grep -qx "$product:out_2"; }

wait_for "the title to say there is no audio device" title_says "no audio device"
echo "title without a server: $(xdotool getwindowname "$window")"

start_server
wait_for "the app's ports after the server started" ports_there
echo "jack_lsp with the server started:"; jack_lsp | sed 's/^/  /'
title_says "$product\$" || fail "the title still says something: $(xdotool getwindowname "$window")"

stop_server
wait_for "the title to say the audio stopped" title_says "audio stopped"
echo "title with the server stopped: $(xdotool getwindowname "$window")"

start_server
wait_for "the app's ports after the server restarted" ports_there
echo "jack_lsp after the server restarted:"; jack_lsp | sed 's/^/  /'
wait_for "the title to lose its word" title_says "$product\$"

# libjack's own lines (a Debug build's JUCE repeats them in its log, prefixed).
if grep -q "^Cannot connect to server\|^jack server is not running" "$home/app.log"; then
    fail "libjack's messages were printed:"; sed 's/^/  /' "$home/app.log"
fi

exit $status
