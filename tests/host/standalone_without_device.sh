#!/usr/bin/env bash
# The Standalone app as a user without a sound card meets it: started on a virtual
# display with no audio device ("<< none >>" in its audio settings), the Default skin
# and the factory library installed. The window is captured and the sub's waveform
# (behind the pitch envelope) and its SHAPE preview are measured: each must be drawn
# as a wave, not as a flat line, at the start and after the sub's harmonics are
# changed with the mouse (the previews follow the controls with no audio running).
#
#   standalone_without_device.sh <app> <skin folder> <factory generator> <factory folder> [shots folder]
#
# The captures go to the shots folder when one is given (else into the temporary home).
set -u
app="$1"; skin="$2"; generator="$3"; factory="$4"; shots="${5:-}"
here="$(dirname "$0")"
source "$here/../support/virtual_display.sh"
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
mkdir -p "$HOME/.config"
cat >"$HOME/.config/$product.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="" audioInputDeviceName=""/>
  </VALUE>
</PROPERTIES>
EOF

"$app" >"$home/app.log" 2>&1 &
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

measure() {
    xdotool mousemove --sync 0 0
    settle
    grab -strip "$shots/$1.png"
    echo "$1: $shots/$1.png"
    python3 "$here/window_regions.py" sub-previews "$shots/$1.png"
}

status=0
measure standalone-without-device || status=1

# The harmonics: the HARMONICS knob turned up with the mouse wheel, and the third
# partial's bar of the harmonics slider pulled up.
point() { echo $(( editor_x + $1 )) $(( editor_y + $2 )); }
xdotool mousemove --sync $(point 864 520)
for _ in $(seq 12); do xdotool click 4; sleep 0.05; done
xdotool mousemove --sync $(point 845 566) click 1
measure standalone-without-device-harmonics || status=1

python3 "$here/window_regions.py" differ "$shots/standalone-without-device.png" "$shots/standalone-without-device-harmonics.png" \
    || status=1

kill -0 "$pid" 2>/dev/null || { echo "the app quit"; cat "$home/app.log"; status=1; }
exit $status
