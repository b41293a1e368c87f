#!/usr/bin/env bash
# Starts the Standalone app on a virtual display, waits for its window, clicks
# the close button of its title bar and expects a clean exit.
set -u
app="$1"
display=":$(( 90 + RANDOM % 400 ))"
home=$(mktemp -d)
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$home"' EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

"$app" >"$home/app.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name "Thud 2" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
done

if [ -z "$window" ]; then
    echo "no window appeared"; cat "$home/app.log"; kill -9 "$pid" 2>/dev/null; exit 1
fi
echo "window $window is up"

# With no window manager the window draws its own title bar; its close button
# sits at the right-hand end and quits the app.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $(( WIDTH - 20 )) 15 click 1

for _ in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"; status=$?
        echo "exit status $status"
        [ "$status" -eq 0 ] && exit 0
        cat "$home/app.log"; exit 1
    fi
    sleep 0.1
done

echo "the app did not quit"; cat "$home/app.log"; kill -9 "$pid"; exit 1
