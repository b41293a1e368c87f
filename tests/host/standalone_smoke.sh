#!/usr/bin/env bash
# Starts the Standalone app on a virtual display, waits for its window, clicks
# the close button of its title bar and expects a clean exit.
set -u
app="$1"
source "$(dirname "$0")/../support/virtual_display.sh"

"$app" >"$home/app.log" 2>&1 &
pid=$!

if ! wait_for_window "$pid"; then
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
