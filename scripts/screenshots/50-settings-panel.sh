# The settings panel.
steps() {
    click settingsButton2018
    capture settings-panel
}
