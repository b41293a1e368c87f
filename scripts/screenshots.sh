#!/usr/bin/env bash
# Takes screenshots of the Standalone app on a virtual display, at interface
# scale 100 % and 200 %, the way a person sees it: the app is started with a
# fresh temporary HOME whose settings file holds the scale, driven with mouse
# clicks and keys at the controls' places, and the window is captured.
#
#   bash scripts/screenshots.sh [options] [build tree] [scenario...]
#
#   build tree      holds the built Thud2_Standalone (default: build); its skin
#                   (<tree>/skin/Default) is installed into the temporary data
#                   folder, and its factory library (<tree>/factory) too when the
#                   tree has written it
#   scenario        runs only the scenario files whose name contains one of these
#   --build         builds Thud2_Standalone and the factory library first
#   --out <folder>  where the PNGs go (default: docs/screenshots), one
#                   sub-folder per scale: 100/default.png, 200/eq-panel.png
#   --scales "100 200"   the "defaultUIscaleOption" values to run
#
# Each scenario is one small file, scripts/screenshots/NN-name.sh, run in its
# own app, in file-name order. It defines `steps` (and optionally `settings`,
# run before the app starts) with these helpers:
#
#   setting KEY VALUE     (in settings) one more value of the settings file
#   click NAME            left click at the middle of a control named as in the
#                         skin's layout.xml; PARENT/NAME for a control placed
#                         inside a panel (its place is relative to the panel)
#   right_click NAME      the same with the right button
#   click_at X Y [BUTTON] click at a point of the editor in design pixels (the
#                         Default skin at scale 1); BUTTON 1 (left) or 3 (right)
#   drag X1 Y1 X2 Y2      drags with the left button, in design pixels
#   key KEYS...           presses keys with xdotool's names (Escape, ctrl+z, a)
#   type_text TEXT        types text
#   settle                waits until the window stops changing
#   capture NAME          moves the mouse off the window, settles and writes
#                         <out>/<scale>/NAME.png
#   beside NAME PICTURE   the same with the editor's area alone, set right of
#                         PICTURE (one of the editor's size, such as the skin's
#                         composition of the window) in <out>/<scale>/NAME.png
#   rect NAME             prints "x y w h" of a control in design pixels
#
# Variables a scenario may read: $scale (the option, 100 or 200), $factor (1 or
# 2), $home, $data_folder (the plug-in's data folder), $settings_file, $window.
# The app's audio goes to ALSA's null device, so the processor runs as with a
# sound card.
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

build=0
out="$repo/docs/screenshots"
scales="100 200"
tree=""
filters=()

while [ $# -gt 0 ]; do
    case "$1" in
        --build)  build=1 ;;
        --out)    out=$(realpath -m "$2"); shift ;;
        --scales) scales="$2"; shift ;;
        -h|--help) sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*)       echo "unknown option $1" >&2; exit 2 ;;
        *)        if [ -z "$tree" ]; then tree="$1"; else filters+=("$1"); fi ;;
    esac
    shift
done

tree=$(realpath -m "${tree:-build}")

if [ "$build" -eq 1 ]; then
    export CCACHE_BASEDIR="$repo"
    [ -f "$tree/CMakeCache.txt" ] || cmake -S "$repo" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTHUD_BUILD_TESTS=ON -DTHUD_BUILD_HOST_TEST=OFF -DTHUD_BUILD_BENCHMARKS=OFF || exit 1
    cmake --build "$tree" --target Thud2_Standalone factory_content -j "$(nproc)" || exit 1
fi

# The product's name and maker as the tree was configured with them (its ProductIdentity.h):
# the app's file name and the data and settings folders follow them.
identity_value() {
    sed -n "s/^ *inline constexpr const char\* $1 = \"\(.*\)\";$/\1/p" "$tree/generated/ProductIdentity.h" 2>/dev/null
}
product=$(identity_value name)
maker=$(identity_value maker)
if [ -z "$product" ] || [ -z "$maker" ]; then
    echo "no generated/ProductIdentity.h in $tree: configure it with CMake, or pass --build" >&2
    exit 1
fi

app=$(ls "$tree"/Thud2_artefacts/*/Standalone/"$product" 2>/dev/null | head -n 1)
skin="$tree/skin/Default"
if [ -z "$app" ] || [ ! -f "$skin/layout.xml" ]; then
    echo "no Standalone app or no Default skin in $tree: build Thud2_Standalone there, or pass --build" >&2
    exit 1
fi
generator=$(ls "$tree"/tools/factory/thud_factory_generator 2>/dev/null)

for tool in Xvfb xdotool import identify montage python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: bash scripts/install-dependencies.sh" >&2; exit 1; }
done

# The design size is the Default skin's background picture at scale 1.
read -r design_w design_h < <(identify -format "%w %h\n" "$skin/background.png")

# Places of the controls in design pixels: the layout file's entries, then the
# panels the editor places itself (the layout gives them no bounds).
declare -A places
while read -r name x y w h; do
    [ -n "$name" ] && places[$name]="$x $y $w $h"
done < <(python3 - "$skin/layout.xml" <<'EOF'
import sys, xml.etree.ElementTree as ET
for c in ET.parse(sys.argv[1]).getroot():
    a = [c.get(k) for k in ("name", "x", "y", "w", "h")]
    if all(a) and int(a[1]) >= 0 and int(a[2]) >= 0 and int(a[3]) > 0 and int(a[4]) > 0:
        print(*a)
EOF
)
placed_by_editor=(
    "settingsPanel2018 29 73 744 376"
    "eqComponent 31 105 740 317"
    "thudDisplayPitchEnvComp 13 105 745 364"
    "aboutBox 0 0 $design_w $design_h"
)
for entry in "${placed_by_editor[@]}"; do
    read -r name rest <<<"$entry"
    [ -n "${places[$name]:-}" ] || places[$name]="$rest"
done

# Xvfb big enough for the window at the largest scale.
max_scale=$(printf '%s\n' $scales | sort -n | tail -n 1)
export XVFB_SCREEN="$(( design_w * max_scale / 100 + 200 ))x$(( design_h * max_scale / 100 + 200 ))x24"
source "$repo/tests/support/virtual_display.sh"
base_home=$home

# ---------------------------------------------------------------- helpers

setting() {
    local value=${2//&/&amp;}
    value=${value//</&lt;}; value=${value//>/&gt;}; value=${value//\"/&quot;}
    extra_settings+="  <VALUE name=\"$1\" val=\"$value\"/>"$'\n'
}

rect() {
    local path=$1 part ox=0 oy=0 x y w h
    local IFS=/
    for part in $path; do
        if [ -z "${places[$part]:-}" ]; then
            echo "screenshots: no place known for \"$part\"" >&2; return 1
        fi
        IFS=" " read -r x y w h <<<"${places[$part]}"
        ox=$(( ox + x )); oy=$(( oy + y ))
    done
    echo "$ox $oy $w $h"
}

# Screen position of a design point (may be fractional).
to_screen() {
    python3 -c "import sys; s=float(sys.argv[3]); print(round($window_x + $editor_x + float(sys.argv[1]) * s), round($window_y + $editor_y + float(sys.argv[2]) * s))" "$1" "$2" "$factor"
}

click_at() {
    local sx sy
    read -r sx sy < <(to_screen "$1" "$2")
    xdotool mousemove --sync "$sx" "$sy" click "${3:-1}"
    sleep 0.15
}

click_named() {
    local r x y w h
    r=$(rect "$1") || exit 1
    read -r x y w h <<<"$r"
    click_at "$(python3 -c "print($x + $w / 2)")" "$(python3 -c "print($y + $h / 2)")" "$2"
}
click()       { click_named "$1" 1; }
right_click() { click_named "$1" 3; }

drag() {
    local x1 y1 x2 y2
    read -r x1 y1 < <(to_screen "$1" "$2")
    read -r x2 y2 < <(to_screen "$3" "$4")
    xdotool mousemove --sync "$x1" "$y1" mousedown 1
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove --sync $(( x1 + (x2 - x1) * step / 8 )) $(( y1 + (y2 - y1) * step / 8 ))
        sleep 0.02
    done
    xdotool mouseup 1
    sleep 0.15
}

key()       { xdotool windowfocus --sync "$window" 2>/dev/null; xdotool key --delay 50 "$@"; sleep 0.15; }
type_text() { xdotool windowfocus --sync "$window" 2>/dev/null; xdotool type --delay 30 "$1"; sleep 0.15; }

grab() { import -window root -crop "${window_w}x${window_h}+${window_x}+${window_y}" +repage "$@"; }

settle() {
    local last="" now
    sleep 0.2
    for _ in $(seq 40); do
        now=$(grab rgb:- | md5sum)
        [ "$now" = "$last" ] && return 0
        last=$now
        sleep 0.15
    done
    echo "screenshots: the window did not settle" >&2
}

capture() {
    xdotool mousemove --sync 0 0
    settle
    mkdir -p "$out/$scale"
    grab -strip "$out/$scale/$1.png"
    echo "  $scale/$1.png"
}

beside() {
    xdotool mousemove --sync 0 0
    settle
    mkdir -p "$out/$scale"
    local live="$home/beside.png"
    import -window root -crop "${editor_w}x${editor_h}+$(( window_x + editor_x ))+$(( window_y + editor_y ))" +repage "$live"
    montage "$2" "$live" -tile 2x1 -geometry +8+8 -background '#08090b' -strip "$out/$scale/$1.png"
    echo "  $scale/$1.png"
}

# ---------------------------------------------------------------- one scenario

start_app() {
    home=$(mktemp -d "$base_home/run.XXXXXX")
    export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
    data_folder="$XDG_DATA_HOME/$maker/$product"
    settings_file="$XDG_CONFIG_HOME/$maker/$product/$product.settings"
    mkdir -p "$data_folder/GUI" "$(dirname "$settings_file")"
    cp -R "$skin" "$data_folder/GUI/Default"
    if [ -n "$generator" ] && [ -d "$tree/factory" ]; then
        "$generator" --install "$tree/factory" >/dev/null || { echo "could not install the factory library" >&2; exit 1; }
    fi

    # ALSA's null device as the default one: the app runs its audio as it does with a
    # sound card (the processor is prepared, so clicks, the sub and renders are drawn),
    # at the price of one busy core while it runs.
    printf 'pcm.!default {\n    type null\n}\n' >"$home/.asoundrc"

    extra_settings=""
    if declare -F settings >/dev/null; then settings; fi
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<PROPERTIES>'
        echo "  <VALUE name=\"defaultUIscaleOption\" val=\"$scale\"/>"
        printf '%s' "$extra_settings"
        echo '</PROPERTIES>'
    } >"$settings_file"

    "$app" >"$home/app.log" 2>&1 &
    app_pid=$!

    if ! wait_for_window "$app_pid"; then
        echo "no window appeared"; cat "$home/app.log"; exit 1
    fi

    # The editor fills the window below the title bar the window draws itself
    # (no window manager), inside a border as wide on every side.
    local WIDTH HEIGHT X Y
    editor_w=$(( (design_w * scale + 50) / 100 )); editor_h=$(( (design_h * scale + 50) / 100 ))
    for _ in $(seq 50); do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        [ "$WIDTH" -ge "$editor_w" ] && [ "$HEIGHT" -gt "$editor_h" ] && break
        sleep 0.1
    done
    window_x=$X; window_y=$Y; window_w=$WIDTH; window_h=$HEIGHT
    editor_x=$(( (window_w - editor_w) / 2 ))
    editor_y=$(( window_h - editor_h - editor_x ))
    if [ "$editor_x" -lt 0 ] || [ "$editor_y" -le 0 ]; then
        echo "the window (${window_w}x${window_h}) does not hold an editor of ${editor_w}x${editor_h}"
        cat "$home/app.log"; exit 1
    fi
    settle
}

stop_app() {
    kill "$app_pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=""
    rm -rf "$home"
}

status=0
for file in "$repo"/scripts/screenshots/[0-9]*.sh; do
    name=$(basename "$file" .sh)
    if [ ${#filters[@]} -gt 0 ]; then
        wanted=0
        for f in "${filters[@]}"; do [[ "$name" == *"$f"* ]] && wanted=1; done
        [ "$wanted" -eq 1 ] || continue
    fi

    for scale in $scales; do
        factor=$(python3 -c "print($scale / 100)")
        echo "$name at $scale %"
        (
            unset -f settings steps
            source "$file"
            app_pid=""
            trap '[ -n "$app_pid" ] && stop_app' EXIT
            start_app
            steps
        ) || { echo "$name at $scale % failed"; status=1; }
    done
done
exit $status
