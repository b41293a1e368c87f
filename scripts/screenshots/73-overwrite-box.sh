# "Save" on a factory preset never writes over it: the save panel opens with the
# preset's name, in the user's category of the same name. Saved there, the next
# "Save" asks before replacing the user's copy, naming it.
steps() {
    click savePresetButton2018
    sleep 0.3
    capture save-factory-preset
    key Return
    sleep 0.3
    click savePresetButton2018
    sleep 0.3
    capture overwrite-box
}
