# The value bubble of click 1's PITCH knob while it is dragged (the button still down).
steps() {
    local r x y w h sx sy
    r=$(rect clickPitchKnob0) || exit 1
    read -r x y w h <<<"$r"
    read -r sx sy < <(to_screen $(( x + w / 2 )) $(( y + h / 2 )))
    xdotool mousemove --sync "$sx" "$sy" mousedown 1
    for step in 1 2 3 4 5 6; do xdotool mousemove --sync "$sx" $(( sy - step * 4 )); sleep 0.03; done
    settle
    mkdir -p "$out/$scale"
    grab -strip "$out/$scale/pitch-bubble.png"
    echo "  $scale/pitch-bubble.png"
    xdotool mouseup 1
}
