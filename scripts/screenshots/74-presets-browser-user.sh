# The presets browser's USER tab: the user's own categories, the still empty
# "User Presets" that the save panel offers as its default among them, and,
# until one is picked, no presets at all (never the factory's).
settings() {
    local user="$data_folder/presets/User"
    mkdir -p "$user/Sketches" "$user/Live Set"
    for n in "Night Drive" "Low Boom"; do printf '<Thud2/>' >"$user/Live Set/$n.preset"; done
    printf '<Thud2/>' >"$user/Sketches/Idea 01.preset"
}

steps() {
    local x y w h
    click presetComboBox2018
    sleep 0.5
    # The browser hangs centred under the preset button (395 design pixels wide);
    # its USER tab is at (83, 23, 47 x 17) inside it.
    read -r x y w h < <(rect presetComboBox2018)
    click_at "$(python3 -c "print($x + $w // 2 - 198 + 2 + 83 + 23)")" "$(( y + h + 13 + 2 + 23 + 8 ))"
    sleep 0.5
    capture presets-browser-user
}
