# The Standalone app's audio settings (its title bar's Options, then "Audio/MIDI
# Settings...") with the list of device types open: JACK offered beside ALSA. The
# dialog is JUCE's own, the same at every interface size: taken at 100 % only.
steps() {
    [ "$scale" = 100 ] || return 0
    xdotool mousemove --sync $(( window_x + 25 )) $(( window_y + 13 )) click 1
    sleep 0.5
    xdotool mousemove --sync $(( window_x + 91 )) $(( window_y + 25 )) click 1
    local dialog="" X Y WIDTH HEIGHT
    for _ in $(seq 100); do
        dialog=$(xdotool search --onlyvisible --name "Audio/MIDI Settings" 2>/dev/null | head -n 1)
        [ -n "$dialog" ] && break
        sleep 0.1
    done
    [ -n "$dialog" ] || { echo "no audio settings dialog appeared"; return 1; }
    settle
    # The device type box, the dialog's first row.
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove --sync $(( X + 326 )) $(( Y + 26 )) click 1
    capture audio-settings-jack
}
