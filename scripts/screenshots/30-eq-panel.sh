# The equaliser panel over the envelope display.
steps() {
    click eqEditButton
    capture eq-panel
}
