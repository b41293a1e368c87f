#!/usr/bin/env bash
# The Standalone app as a user first starts it, on a virtual 1920 x 1200 screen with
# nothing in its data folder:
#   1. at 100 %: the factory library and the Default skin it carries are installed, and
#      the window shows the skin (every control compared with the built skin's picture
#      of the window, by thud_window_check, which must also see a switch the window
#      leaves out: started again with THUD_TEST_HIDDEN_CONTROL, which this tree's build
#      honours);
#   2. at 200 %, chosen on a larger screen: the window shows the largest size that fits
#      (150 %), its title-bar buttons in reach (the close button quits it), and the
#      settings still hold 200 %.
#
#   standalone_first_start.sh <app> <thud_window_check> [screenshot folder]
set -u
app="$1"
check="$2"
shots="${3:-}"
export XVFB_SCREEN=1920x1200x24
source "$(dirname "$0")/../support/virtual_display.sh"

data="$XDG_DATA_HOME/Tavor Quillon/Thud 2"
settings="$XDG_CONFIG_HOME/Tavor Quillon/Thud 2/Thud 2.settings"
mkdir -p "$(dirname "$settings")"
printf 'pcm.!default {\n    type null\n}\n' >"$home/.asoundrc"
status=0

fail() { echo "FAIL: $*"; status=1; }

grab() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$@"; }

# Waits until the window's picture stops changing (the bound only ends a failing run).
settle() {
    local last="" now
    for _ in $(seq 100); do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        now="$WIDTH $HEIGHT $(grab rgb:- | md5sum)"
        [ "$now" = "$last" ] && return 0
        last=$now
        sleep 0.2
    done
}

# start_app SCALE [HIDDEN]: the settings file holds the scale; the window leaves out the
# control HIDDEN names; sets $pid and $window.
start_app() {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="defaultUIscaleOption" val="%s"/>\n</PROPERTIES>\n' "$1" >"$settings"
    THUD_TEST_HIDDEN_CONTROL="${2:-}" "$app" >"$home/app.log" 2>&1 &
    pid=$!
    if ! wait_for_window "$pid"; then
        echo "no window appeared"; cat "$home/app.log"; kill -9 "$pid" 2>/dev/null; exit 1
    fi
    settle
}

# quit_by_title_bar: the close button at the right-hand end of the title bar the window
# draws itself (no window manager); sent again while the window is still there.
quit_by_title_bar() {
    for tick in $(seq 600); do
        if (( tick % 50 == 1 )) && xdotool getwindowname "$window" >/dev/null 2>&1; then
            xdotool mousemove --window "$window" $(( WIDTH - 20 )) 15 click 1 2>/dev/null
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            return $?
        fi
        sleep 0.1
    done
    kill -9 "$pid"
    return 1
}

# ---- 1. an empty data folder, 100 %
start_app 100
[ -f "$data/presets/Factory/Analog/default.preset" ] || fail "no factory default preset installed"
[ -f "$data/GUI/Default/layout.xml" ] || fail "no Default skin installed"
# The editor at 100 % (the Default skin's 1080 x 640), centred at the bottom of the window.
ref_w=1080
ref_h=640
editor_x=$(( (WIDTH - ref_w) / 2 ))
editor_y=$(( HEIGHT - ref_h - editor_x ))
shot="$home/empty-data-folder.png"
grab "$shot"
[ -n "$shots" ] && mkdir -p "$shots" && cp "$shot" "$shots/standalone-empty-data-folder-100.png"
editor="$home/editor-100.png"
convert "$shot" -crop "${ref_w}x${ref_h}+${editor_x}+${editor_y}" +repage "$editor" || fail "no picture of the editor"
"$check" "$editor" || fail "the window is not drawn as the skin composes it"
quit_by_title_bar || fail "the app did not quit from its title bar at 100 %"

# The same comparison sees a switch the window leaves out, and a window with it is not
# one without it.
"$check" "$editor" --without keytrackButton0 && fail "a window with keytrackButton0 passes as one without it"
start_app 100 keytrackButton0
without="$home/editor-100-without-keytrackButton0.png"
grab "$home/without.png"
convert "$home/without.png" -crop "${ref_w}x${ref_h}+${editor_x}+${editor_y}" +repage "$without" || fail "no picture of the editor"
[ -n "$shots" ] && cp "$without" "$shots/standalone-without-keytrackButton0-100.png"
"$check" "$without" --without keytrackButton0 || fail "the comparison does not see the switch the window leaves out"
quit_by_title_bar || fail "the app did not quit from its title bar without keytrackButton0"

# ---- 2. 200 %, on a screen too small for it
start_app 200
echo "window at 200 % on 1920x1200: ${WIDTH}x${HEIGHT}+${X}+${Y}"
(( X >= 0 && Y >= 0 && X + WIDTH <= 1920 && Y + HEIGHT <= 1200 )) || fail "the window runs off the screen"
(( WIDTH >= 1620 )) || fail "the window is smaller than the largest size that fits (150 %)"
[ -n "$shots" ] && grab "$shots/standalone-200-on-1920x1200.png"
quit_by_title_bar || fail "the app did not quit from its title bar at 200 %"
grep -q 'name="defaultUIscaleOption" val="200"' "$settings" || fail "the settings lost the chosen 200 %: $(cat "$settings")"

exit $status
