# The render section in place of the compressor.
steps() {
    click showRenderSectionButton
    capture render-section
}
