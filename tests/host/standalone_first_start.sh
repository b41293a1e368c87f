#!/usr/bin/env bash
# The Standalone app as a user first starts it, on a virtual 1920 x 1200 screen with
# nothing in its data folder:
#   1. at 100 %: the factory library and the Default skin it carries are installed, and
#      the window shows the skin (compared region by region with the skin's composed
#      editor, docs/skin/editor-100.png);
#   2. at 200 %, chosen on a larger screen: the window shows the largest size that fits
#      (150 %), its title-bar buttons in reach (the close button quits it), and the
#      settings still hold 200 %.
#
#   standalone_first_start.sh <app> <docs/skin/editor-100.png> [screenshot folder]
set -u
app="$1"
reference="$2"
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

# start_app SCALE: the settings file holds the scale; sets $pid and $window.
start_app() {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="defaultUIscaleOption" val="%s"/>\n</PROPERTIES>\n' "$1" >"$settings"
    "$app" >"$home/app.log" 2>&1 &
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
read -r ref_w ref_h < <(identify -format "%w %h\n" "$reference")
editor_x=$(( (WIDTH - ref_w) / 2 ))
editor_y=$(( HEIGHT - ref_h - editor_x ))
shot="$home/empty-data-folder.png"
grab "$shot"
[ -n "$shots" ] && mkdir -p "$shots" && cp "$shot" "$shots/standalone-empty-data-folder-100.png"
python3 - "$shot" "$reference" "$editor_x" "$editor_y" "$ref_w" "$ref_h" <<'PY' || status=1
import subprocess, sys
shot, reference, ex, ey, w, h = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
def rgb(path, crop):
    return subprocess.run(["convert", path, "-crop", crop, "+repage", "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
a = rgb(shot, f"{w}x{h}+{ex}+{ey}")
b = rgb(reference, f"{w}x{h}+0+0")
if len(a) != len(b):
    sys.exit(f"FAIL: the window holds no editor of {w}x{h}")
cols, rows, alike = 12, 8, 0
for r in range(rows):
    for c in range(cols):
        x0, x1, y0, y1 = w * c // cols, w * (c + 1) // cols, h * r // rows, h * (r + 1) // rows
        total = 0
        for y in range(y0, y1):
            o = (y * w + x0) * 3
            total += sum(abs(p - q) for p, q in zip(a[o:o + (x1 - x0) * 3], b[o:o + (x1 - x0) * 3]))
        alike += total / ((x1 - x0) * (y1 - y0) * 3) < 12
print(f"{alike} of {cols * rows} regions like the skin's composed editor")
sys.exit(0 if alike >= cols * rows * 3 // 4 else 1)
PY
quit_by_title_bar || fail "the app did not quit from its title bar at 100 %"

# ---- 2. 200 %, on a screen too small for it
start_app 200
echo "window at 200 % on 1920x1200: ${WIDTH}x${HEIGHT}+${X}+${Y}"
(( X >= 0 && Y >= 0 && X + WIDTH <= 1920 && Y + HEIGHT <= 1200 )) || fail "the window runs off the screen"
(( WIDTH >= 1620 )) || fail "the window is smaller than the largest size that fits (150 %)"
[ -n "$shots" ] && grab "$shots/standalone-200-on-1920x1200.png"
quit_by_title_bar || fail "the app did not quit from its title bar at 200 %"
grep -q 'name="defaultUIscaleOption" val="200"' "$settings" || fail "the settings lost the chosen 200 %: $(cat "$settings")"

exit $status
