# The Standalone app's Options, "Save current state..." and "Load a saved state...", on
# a desktop without zenity or kdialog and a fresh home (no Documents folder): the
# window's own file dialog in the product's look, titled with what it does, starting
# in the home folder with a state file's name, listing only state files (a saved
# state and a preset beside it: the preset is not listed).
settings() {
    rm -rf "$home/Documents"
    echo "not a state" >"$home/Round.preset"
}

capture_screen() {
    xdotool mousemove --sync 0 0
    sleep 1
    mkdir -p "$out/$scale"
    import -window root -strip "$out/$scale/$1.png"
    echo "  $scale/$1.png"
}

# Options, then the menu's item N (it opens with the first item under the mouse; keys
# skip its separators).
options_item() {
    xdotool mousemove --sync $(( window_x + 25 )) $(( window_y + 13 )) click 1
    sleep 1
    local downs=()
    for _ in $(seq $(( $1 - 1 ))); do downs+=(Down); done
    xdotool key --delay 80 "${downs[@]}" Return
    sleep 1
}

steps() {
    options_item 2
    capture_screen save-state-dialog
    xdotool key Return   # saves under the proposed name
    for _ in $(seq 50); do ls "$home"/*.thudstate >/dev/null 2>&1 && break; sleep 0.2; done
    ls "$home"/*.thudstate >/dev/null 2>&1 && echo "  saved: $(basename "$home"/*.thudstate)" || { echo "nothing was saved"; return 1; }

    options_item 3
    capture_screen load-state-dialog
    xdotool key Escape
}
