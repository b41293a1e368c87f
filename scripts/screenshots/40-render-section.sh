# The render section in place of the compressor, after a render.
steps() {
    click showRenderSectionButton
    click renderGenerateButton
    capture render-section
}
