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
# A click that reaches the window before its title bar is drawn is lost: it is sent
# again every five seconds while the window is still there. A sanitized app on a
# busy machine can take a while to quit (the leak check runs at exit): the bound
# of a minute only ends a failing run.
eval "$(xdotool getwindowgeometry --shell "$window")"

for tick in $(seq 600); do
    if (( tick % 50 == 1 )) && xdotool getwindowname "$window" >/dev/null 2>&1; then
        xdotool mousemove --window "$window" $(( WIDTH - 20 )) 15 click 1 2>/dev/null
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"; status=$?
        echo "exit status $status"
        [ "$status" -eq 0 ] && exit 0
        cat "$home/app.log"; exit 1
    fi
    sleep 0.1
done

echo "the app did not quit"; cat "$home/app.log"; kill -9 "$pid"; exit 1
