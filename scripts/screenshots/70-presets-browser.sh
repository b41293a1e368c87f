# The presets browser, opened from the preset name, showing the current preset.
steps() {
    click presetComboBox2018
    sleep 0.5
    capture presets-browser
}
