# "Save" over the preset that is loaded asks before replacing it.
steps() {
    click savePresetButton2018
    sleep 0.3
    capture overwrite-box
}
