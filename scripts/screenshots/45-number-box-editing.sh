# Typing into number boxes: the render section's NOTE box, then a frequency box
# of the equaliser, each just opened by a click with its text selected.
steps() {
    click showRenderSectionButton
    click rendererKeySlider
    capture number-box-render-note
    key Escape
    click eqEditButton
    click_at 194 370    # the low shelf's frequency
    capture number-box-eq
}
