# A hovered node's label on the sub pitch view of the factory preset "Sub Glide":
# the preset is picked in the presets browser (Deep, fourth row), then the mouse
# rests on the node E1 / 42 Hz; the picture is taken with the mouse still there.
# The node E1 / 42 Hz: (0.81, 0.436) of the curve in the 674 x 317 editor at (84, 105).
node_x=624
node_y=283

steps() {
    local sx sy
    click presetComboBox2018
    sleep 0.5
    click_at 434 171                      # the category "Deep"
    sleep 0.5
    read -r sx sy < <(to_screen 609 215)  # "Sub Glide"
    xdotool mousemove --sync "$sx" "$sy" click --repeat 2 --delay 80 1
    sleep 0.5
    key Escape
    settle
    read -r sx sy < <(to_screen "$node_x" "$node_y")
    xdotool mousemove --sync "$sx" "$sy"
    settle
    mkdir -p "$out/$scale"
    grab -strip "$out/$scale/node-label-hover.png"
    echo "  $scale/node-label-hover.png"
}
