#!/usr/bin/env bash
# The Standalone app as a user without a sound card meets it: started on a virtual
# display with no audio device ("<< none >>" in its audio settings), the Default skin
# and the factory library installed. Everything that needs no device works, each
# captured and measured in the window (window_regions.py):
#   1. the sub's waveform (behind the pitch envelope) and its SHAPE preview, drawn as
#      waves, not flat lines, at the start and after the sub's harmonics are changed
#      with the mouse;
#   2. the CLICK 1 page: the default preset's click waveform;
#   3. RENDER fills the whole-hit display; EXPORT, answered in the app's own file
#      dialog, writes the hit as a WAV file of the working rate (48 kHz), the preset's
#      length and a level one hears;
#   4. a preset whose equaliser boosts the sub, dropped on the window: the equaliser's
#      curve is not flat.
#
#   standalone_without_device.sh <app> <skin folder> <factory generator> <factory folder>
#                                <file drag source> [shots folder]
#
# The captures go to the shots folder when one is given (else into the temporary home).
set -u
app="$1"; skin="$2"; generator="$3"; factory="$4"; drag_source="$5"; shots="${6:-}"
here="$(dirname "$0")"
source "$here/../support/virtual_display.sh"
source "$here/../support/standalone_audio_setup.sh"
shots="${shots:-$home}"
mkdir -p "$shots"

product=$(basename "$app")
maker=$(sed -n 's/^ *inline constexpr const char\* maker = "\(.*\)";$/\1/p' "$(dirname "$app")/../../../generated/ProductIdentity.h")
data_folder="$XDG_DATA_HOME/$maker/$product"
mkdir -p "$data_folder/GUI"
cp -R "$skin" "$data_folder/GUI/Default"
"$generator" --install "$factory" >/dev/null || { echo "could not install the factory library"; exit 1; }

# What the app's audio settings keep after "<< none >>" was chosen: no device at all,
# whatever sound cards the machine has.
keep_audio_setup ALSA ""

# No desktop file dialog on the app's path: EXPORT asks with the app's own dialog, the
# same on every machine.
mkdir -p "$home/no-desktop-dialogs"
PATH="$home/no-desktop-dialogs" "$app" >"$home/app.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; [ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -rf "$home"' EXIT

if ! wait_for_window "$pid"; then
    echo "no window appeared"; cat "$home/app.log"; exit 1
fi

# The editor at scale 1 (the design size is the skin's background picture) fills the
# window below the title bar the window draws itself, inside an even border.
read -r design_w design_h < <(python3 "$here/window_regions.py" size "$skin/background.png")
for _ in $(seq 100); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -ge "$design_w" ] && [ "$HEIGHT" -gt "$design_h" ] && break
    sleep 0.1
done
editor_x=$(( X + (WIDTH - design_w) / 2 ))
editor_y=$(( Y + HEIGHT - design_h - (WIDTH - design_w) / 2 ))

grab() { import -window root -crop "${design_w}x${design_h}+${editor_x}+${editor_y}" +repage "$@"; }

# Until two captures a little apart are the same (the previews redraw on timers);
# the bound only ends a failing run.
settle() {
    local last="" now
    for _ in $(seq 200); do
        now=$(grab rgb:- | md5sum)
        [ "$now" = "$last" ] && return 0
        last=$now
        sleep 0.3
    done
    echo "the window did not settle"
}

# measure NAME [MEASURE]: captures the settled window as NAME.png and measures it
# (the sub's previews unless another measure is named).
measure() {
    xdotool mousemove --sync 0 0
    settle
    grab -strip "$shots/$1.png"
    echo "$1: $shots/$1.png"
    python3 "$here/window_regions.py" "${2:-sub-previews}" "$shots/$1.png"
}

status=0
measure standalone-without-device || status=1

# The harmonics: the HARMONICS knob turned up with the mouse wheel, and the third
# partial's bar of the harmonics slider pulled up.
point() { echo $(( editor_x + $1 )) $(( editor_y + $2 )); }
press() { xdotool mousemove --sync $(point "$1" "$2") click 1; }
xdotool mousemove --sync $(point 864 520)
for _ in $(seq 12); do xdotool click 4; sleep 0.05; done
xdotool mousemove --sync $(point 845 566) click 1
measure standalone-without-device-harmonics || status=1

python3 "$here/window_regions.py" differ "$shots/standalone-without-device.png" "$shots/standalone-without-device-harmonics.png" \
    || status=1

# The click layers (the places are the Default skin's, layout.xml): the CLICK 1 tab.
press 261 85
measure standalone-without-device-click1 click-wave || status=1

# The RENDER section, then RENDER.
press 526 516
press 530 613
measure standalone-without-device-render whole-hit || status=1

# EXPORT: the dialog, a window of its own, proposes the rendered hit's name in the home
# folder (a fresh home has no Documents folder); Return, given to the dialog while it is
# up, takes it. The bounds only end a failing run.
press 592 613
dialog=""
for _ in $(seq 200); do
    dialog=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$window" | head -n 1)
    [ -n "$dialog" ] && break
    sleep 0.1
done
exported="$HOME/default_C1.wav"
for _ in $(seq 30); do
    [ -s "$exported" ] && break
    if [ -n "$dialog" ] && xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$dialog"; then
        xdotool windowfocus --sync "$dialog" 2>/dev/null
        xdotool key Return
    fi
    for _ in $(seq 20); do [ -s "$exported" ] && break; sleep 0.1; done
done
[ -s "$exported" ] || { echo "  FAIL: EXPORT wrote no $exported"; ls -la "$HOME"; status=1; }
python3 "$here/window_regions.py" hit-wav "$exported" 48000 0.74 0.80 || status=1

# The equaliser's page (EDIT CURVE), then a preset whose equaliser boosts the sub
# (+4 / -2 dB) dropped on the window.
settle
press 273 543
settle
"$drag_source" --drop "$window" $(point 600 300) "$XDG_DATA_HOME/$maker/$product/presets/Factory/Deep/Long Boom.preset" \
    || { echo "  FAIL: the preset could not be dropped"; status=1; }
measure standalone-without-device-eq eq-curve || status=1

kill -0 "$pid" 2>/dev/null || { echo "the app quit"; cat "$home/app.log"; status=1; }
exit $status
