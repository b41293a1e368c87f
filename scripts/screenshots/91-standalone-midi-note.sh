# The Standalone app's audio settings (Options, then "Audio/MIDI Settings...") on a
# machine without any MIDI input: under the empty "Active MIDI inputs" list the
# dialog says where notes come from (ALSA MIDI devices, JACK MIDI through a2jmidid).
# The dialog is a window of its own, centred on the screen: the whole screen is taken.
steps() {
    xdotool mousemove --sync $(( window_x + 25 )) $(( window_y + 13 )) click 1
    sleep 1
    xdotool key Return   # the menu opens with its first item under the mouse
    local dialog=""
    for _ in $(seq 100); do
        dialog=$(xdotool search --onlyvisible --name "Audio/MIDI Settings" 2>/dev/null | head -n 1)
        [ -n "$dialog" ] && break
        sleep 0.1
    done
    [ -n "$dialog" ] || { echo "no audio settings dialog appeared"; return 1; }
    xdotool mousemove --sync 0 0
    sleep 1
    mkdir -p "$out/$scale"
    import -window root -strip "$out/$scale/audio-settings-midi-note.png"
    echo "  $scale/audio-settings-midi-note.png"
}
