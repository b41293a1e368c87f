# The Standalone app playing through a JACK server (jackd's dummy driver, a server of
# this run's own) that is stopped: the window's message box and its title bar say the
# audio stopped; the server started again, the app reconnects by itself and says so.
settings() {
    # No ALSA device to fall back to: JACK alone plays.
    rm -f "$home/.asoundrc"
    export JACK_DEFAULT_SERVER="thud-shots-$$-$RANDOM" JACK_NO_AUDIO_RESERVATION=1
    source "$repo/tests/support/standalone_audio_setup.sh"
    keep_audio_setup JACK system
    jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$home/jackd.log" 2>&1 &
    jackd_pid=$!
    for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
}

# Until the title bar says TEXT (the bound only ends a failing run).
title_says() {
    for _ in $(seq 300); do
        xdotool getwindowname "$window" 2>/dev/null | grep -q -- "$1" && return 0
        sleep 0.1
    done
    echo "the title never said \"$1\": $(xdotool getwindowname "$window")"
    return 1
}

steps() {
    trap 'kill $jackd_pid 2>/dev/null; [ -n "$app_pid" ] && stop_app' EXIT
    title_says "$product\$" || return 1
    kill "$jackd_pid"; wait "$jackd_pid" 2>/dev/null
    title_says "audio stopped" || return 1
    capture audio-stopped

    jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >>"$home/jackd.log" 2>&1 &
    jackd_pid=$!
    title_says "$product\$" || return 1
    capture audio-plays-again
    kill "$jackd_pid"; wait "$jackd_pid" 2>/dev/null
}
