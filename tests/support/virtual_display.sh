# Sourced by the scripts that run a program on a virtual display of its own: HOME
# and the XDG folders in a temporary folder ($home), Xvfb on a free display well
# above :0 (a program that finds no DISPLAY falls back to :0), both gone on exit.
# XVFB_SCREEN may set the screen size before sourcing.
home=$(mktemp -d)
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
# gsettings (asked by JUCE for the theme) keeps its answers in memory, not in ~/.cache.
export GSETTINGS_BACKEND=memory

xvfb=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -rf "$home"' EXIT
for _ in $(seq 20); do
    number=$(( 500 + RANDOM % 400 ))
    [ -e "/tmp/.X$number-lock" ] && continue
    Xvfb ":$number" -screen 0 "${XVFB_SCREEN:-1280x800x24}" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    # Up once its socket exists; gone at once when another server took the number.
    # The bounds of the waits here only end a failing run: a loaded machine is slow.
    started=$SECONDS
    while [ ! -e "/tmp/.X11-unix/X$number" ] && [ $((SECONDS - started)) -lt 60 ]; do
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$number" ] && break
    kill "$xvfb" 2>/dev/null
    xvfb=""
done
if [ -z "$xvfb" ]; then
    echo "virtual_display.sh: no Xvfb came up" >&2
    exit 1
fi
export DISPLAY=":$number"
started=$SECONDS
until xdotool getmouselocation >/dev/null 2>&1; do
    if [ $((SECONDS - started)) -ge 60 ]; then
        echo "virtual_display.sh: the display :$number does not answer" >&2
        exit 1
    fi
    sleep 0.1
done

# wait_for_window PID: sets $window to the visible "Thud 2" window of that process,
# waiting up to a minute for it; fails when none appears.
wait_for_window() {
    window=""
    local started=$SECONDS
    while [ $((SECONDS - started)) -lt 60 ]; do
        window=$(xdotool search --onlyvisible --pid "$1" --name "Thud 2" 2>/dev/null | head -n 1)
        [ -n "$window" ] && return 0
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
