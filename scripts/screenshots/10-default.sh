# The window as it opens.
steps() {
    capture default
}
