# The preset's modified mark follows the sound: GATE switched on marks "default*",
# UNDO back to the loaded sound takes the mark away again.
steps() {
    click gateButton
    sleep 0.3
    capture modified-mark
    click undoButton
    sleep 0.3
    capture modified-mark-undone
}
