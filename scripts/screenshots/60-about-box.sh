# The about box, opened by a click on the logo.
steps() {
    click_at 75 30
    capture about-box
}
