# The render section in place of the compressor, after a render.
steps() {
    click showRenderSectionButton
    click renderGenerateButton
    sleep 2   # the window goes on while the hit renders: until it is drawn
    capture render-section
}
