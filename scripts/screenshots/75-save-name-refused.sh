# The save panel takes the keyboard focus when it opens; a name it cannot save
# under (here one that climbs out of the category) is refused with the reason,
# under the category, and the name box keeps the focus.
steps() {
    click saveAsPresetButton2018
    sleep 0.3
    capture save-panel-focused
    type_text "../../Factory/Analog/Round"
    key Return
    sleep 0.3
    capture save-name-refused
}
