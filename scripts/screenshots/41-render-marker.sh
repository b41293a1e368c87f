# The render section before any render: the "*" beside RENDER says the rendered hit
# is out of date.
steps() {
    click showRenderSectionButton
    capture render-marker
}
