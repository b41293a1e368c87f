# EXPORT with nothing to export says so: before any render, and after CLEAR CACHE
# has removed the hit that was shown.
settings() {
    export TMPDIR="$home/tmp"
    mkdir -p "$TMPDIR"
}

steps() {
    click showRenderSectionButton
    click renderExportButton
    capture message-export-before-render
    click_at 400 300   # a click on the message closes it

    click renderGenerateButton
    sleep 2
    click settingsButton2018
    click_at 94 372   # CLEAR CACHE: the panel lies at (29, 73), the button at (25, 291) in it
    sleep 0.5
    click_at 400 300   # closes the message that says what was removed
    click renderExportButton
    capture message-export-after-clear-cache
}
