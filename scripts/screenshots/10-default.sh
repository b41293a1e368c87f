# The window as it opens, and beside the skin's composition of it.
steps() {
    capture default
    beside default-beside-skin "$repo/docs/skin/editor-$scale.png"
}
