#!/usr/bin/env bash
# The Standalone app's dialogs and menus on a desktop without a compositor: Xvfb with the
# openbox window manager, as on many light desktops. Each dialog is opened and closed by
# Escape, by its cancel button and by its action, then the window is compared with the
# skin's picture of it (thud_window_check): a dialog left drawn over the window, or an
# area the window did not draw again, fails. A file dialog must take the keyboard focus
# when it opens; SAVE on a factory preset must leave the factory file as it was and save
# into the user's library.
#
#   standalone_dialogs.sh <app> <thud_window_check> [folder for the pictures of failures]
set -u
app="$1"
check="$2"
failures="${3:-}"
export XVFB_SCREEN=1400x900x24
source "$(dirname "$0")/../support/virtual_display.sh"

command -v openbox >/dev/null || { echo "FAIL: openbox is missing (Debian package openbox)"; exit 1; }
openbox --sm-disable >"$home/openbox.log" 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null; [ -n "${pid:-}" ] && kill -9 $pid 2>/dev/null; rm -rf "$home"' EXIT
# The window manager is up once its own (hidden) window is there.
for _ in $(seq 100); do
    xdotool search --name '^Openbox$' >/dev/null 2>&1 && break
    sleep 0.1
done

data="$XDG_DATA_HOME/Tavor Quillon/Thud 2"
settings="$XDG_CONFIG_HOME/Tavor Quillon/Thud 2/Thud 2.settings"
mkdir -p "$(dirname "$settings")"
printf 'pcm.!default {\n    type null\n}\n' >"$home/.asoundrc"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="defaultUIscaleOption" val="100"/>\n</PROPERTIES>\n' >"$settings"
status=0
checked=0

fail() { echo "FAIL: $*"; status=1; }

"$app" >"$home/app.log" 2>&1 &
pid=$!
if ! wait_for_window "$pid"; then
    echo "no window appeared"; cat "$home/app.log"; exit 1
fi

# The editor at 100 % (1080 x 640) sits at the bottom of the window, centred.
for _ in $(seq 50); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -ge 1080 ] && [ "$HEIGHT" -gt 640 ] && break
    sleep 0.1
done
editor_x=$(( X + (WIDTH - 1080) / 2 ))
editor_y=$(( Y + HEIGHT - 640 - (WIDTH - 1080) / 2 ))

grab_editor() { import -window root -crop "1080x640+${editor_x}+${editor_y}" +repage "$@"; }

# Waits until the editor's picture stops changing (the bound only ends a failing run).
settle() {
    local last="" now
    sleep 0.3
    for _ in $(seq 100); do
        now=$(grab_editor rgb:- | md5sum)
        [ "$now" = "$last" ] && return 0
        last=$now
        sleep 0.2
    done
}

# click_at X Y: a left click at a point of the editor, in its pixels.
click_at() { xdotool mousemove --sync $(( editor_x + $1 )) $(( editor_y + $2 )) click 1; sleep 0.3; }
# Keys go where the desktop's focus is: nothing here gives a window the focus.
press() { xdotool key --delay 60 "$@"; sleep 0.3; }
# The pointer off the window before a key closes something: a control under it would be
# drawn as hovered. It is not moved after a close: the events of that move would have the
# window draw again what it had left undrawn.
away() { xdotool mousemove --sync 1 1; sleep 0.2; }

# wait_focus NAME: the window named NAME has the keyboard focus within 10 seconds.
wait_focus() {
    for _ in $(seq 100); do
        [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# wait_gone NAME: no window named NAME is shown within 10 seconds.
wait_gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# dialog_point NAME DX DY: clicks at a point of the shown window named NAME.
dialog_point() {
    local id
    id=$(xdotool search --onlyvisible --name "^$1\$" | head -n 1)
    [ -n "$id" ] || { fail "no window \"$1\" to click in"; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$id" | sed 's/^/D/')"
    xdotool mousemove --sync $(( DX + $2 )) $(( DY + $3 )) click 1
    sleep 0.3
}

# compare WHAT: the editor, once still, against the skin's picture of the window.
compare() {
    settle
    local shot="$home/window.png"
    grab_editor "$shot"
    checked=$(( checked + 1 ))
    if ! "$check" "$shot" >"$home/check.log" 2>&1; then
        fail "the window is not as it was after $1:"
        sed 's/^/    /' "$home/check.log"
        if [ -n "$failures" ]; then
            mkdir -p "$failures"
            cp "$shot" "$failures/$(echo "$1" | tr -c 'A-Za-z0-9\n' '-').png"
        fi
    fi
}

# The window as it opens is the reference of every comparison, which tells a window with a
# switch from one without it.
compare "the start"
"$check" "$home/window.png" --without keytrackButton0 >"$home/check.log" 2>&1 \
    && fail "a window with keytrackButton0 passes as one without it"

# ---- the main menu (under its button at 449, 35; items 24 pixels apart from y 66)
menu_button() { click_at 459 44; }
menu_item() { click_at 480 "$1"; }

menu_button; away; press Escape
compare "the main menu closed by Escape"

# ---- JUCE's file dialog (no zenity or kdialog here): Load Preset, from the main menu.
# Its Cancel and Open buttons lie at (482, 455) and (563, 455) in the 620 x 480 dialog.
for way in Escape Cancel Open; do
    menu_button; menu_item 66
    wait_focus "Load Preset" || fail "the Load Preset dialog did not take the keyboard focus when it opened"
    case $way in
        Escape) away; press Escape ;;
        Cancel) dialog_point "Load Preset" 482 455 ;;
        Open)   # the factory default preset again, typed into the file field (Return goes
                # to its folder), then opened: the same sound
                dialog_point "Load Preset" 300 418
                xdotool type --delay 20 "$data/presets/Factory/Analog/default.preset"
                press Return
                dialog_point "Load Preset" 563 455 ;;
    esac
    wait_gone "Load Preset" || fail "the Load Preset dialog is still open after $way"
    compare "Load Preset closed by $way"
done

# The LOAD button of the first click layer opens the same dialog, from a click in the editor.
click_at 1041 81
wait_focus "Loading a click file" || fail "the click file dialog did not take the keyboard focus when it opened"
away; press Escape
wait_gone "Loading a click file" || fail "the click file dialog is still open after Escape"
compare "the click file dialog closed by Escape"

# Save MIDI Learn Mapping: Return saves under the name offered.
menu_button; menu_item 254
wait_focus "Save MIDI Learn Mapping" || fail "the Save MIDI Learn Mapping dialog did not take the keyboard focus"
away; press Return
wait_gone "Save MIDI Learn Mapping" || fail "the Save MIDI Learn Mapping dialog is still open after Return"
compare "Save MIDI Learn Mapping closed by its action"
[ -n "$(find "$HOME" -name 'MIDI Learn Mapping.xml' 2>/dev/null)" ] || fail "Return in the save dialog saved no mapping"

# ---- the save panel (SAVE AS at 535, 35): Cancel at (175, 157) and Save at (85, 157) of
# its 320 x 195 picture, centred in the editor
panel_x=$(( (1080 - 320) / 2 )); panel_y=$(( (640 - 195) / 2 ))
save_as() { click_at 570 44; }
save_as; away; press Escape
compare "the save panel closed by Escape"
save_as; click_at $(( panel_x + 211 )) $(( panel_y + 166 ))
compare "the save panel closed by Cancel"
save_as; away; xdotool type --delay 20 "Mine"; press Return
compare "the save panel closed by saving"
[ -f "$data/presets/User/User Presets/Mine.preset" ] || fail "the save panel's Return saved nothing"

# ---- the question before SAVE replaces the user's preset (its picture 320 x 140, 6 below
# the middle): Cancel at (175, 107), Replace at (85, 107)
question_y=$(( (640 - 140) / 2 + 6 ))
save() { click_at 511 44; }
save; away; press Escape
compare "the question closed by Escape"
save; click_at $(( panel_x + 211 )) $(( question_y + 116 ))
compare "the question closed by Cancel"
save; away; press Return
compare "the question closed by replacing"

# ---- the settings panel and the about box close on Escape
click_at 638 44; away; press Escape
compare "the settings panel closed by Escape"
click_at 60 30; away; press Escape
compare "the about box closed by Escape"

# ---- SAVE on a factory preset: the factory file stays, the preset goes to the user's library
factory="$data/presets/Factory/Analog/default.preset"
before=$(md5sum <"$factory")
click_at 468 23   # INIT: the factory default preset
settle
save; away; press Return
compare "SAVE of a factory preset"
[ "$(md5sum <"$factory")" = "$before" ] || fail "SAVE rewrote the factory preset $factory"
[ -f "$data/presets/User/Analog/default.preset" ] || fail "SAVE of a factory preset saved nothing into User/Analog"

echo "$checked pictures of the window compared"
kill "$pid" 2>/dev/null
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
exit $status
