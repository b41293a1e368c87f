# The save panel ("Save As") with its categories browser open.
steps() {
    click saveAsPresetButton2018
    sleep 0.3
    # The panel's picture (320 x 195) is centred in the window; the category button
    # lies at (142, 103, 151, 22) on it.
    click_at $(python3 -c "print(($design_w - 320) / 2 + 142 + 75.5, ($design_h - 195) / 2 + 103 + 11)")
    sleep 0.5
    capture save-panel-categories
}
