# The render section in place of the compressor, after a render.
steps() {
    click showRenderSectionButton
    capture render-section
    click renderGenerateButton
    capture render-section-rendered
}
