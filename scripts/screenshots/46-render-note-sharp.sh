# The render section's NOTE box showing a note with a sharp: "D#2" typed into it.
steps() {
    click showRenderSectionButton
    click rendererKeySlider
    type_text "D#2"
    key Return
    capture render-note-sharp
}
