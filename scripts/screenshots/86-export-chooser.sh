# Export on a fresh home (no Documents folder) on a desktop without zenity or
# kdialog: the window's own file dialog, in the product's look, titled with what
# it does, starts in the home folder with the proposed name, and saving there
# writes the hit. A later export whose rendered hit is gone says so in the
# window's message box. "Load Preset" on that home (no Desktop folder) starts in
# the home folder and proposes no file name.
settings() {
    export TMPDIR="$home/tmp"
    mkdir -p "$TMPDIR"
    rm -rf "$home/Documents"
}

# The whole screen: the dialog is a window of its own, centred on the screen.
capture_screen() {
    xdotool mousemove --sync 0 0
    sleep 1
    mkdir -p "$out/$scale"
    import -window root -strip "$out/$scale/$1.png"
    echo "  $scale/$1.png"
}

# The dialog's Save button, near its bottom-right corner (620 x 480 design pixels, centred).
click_save() {
    local sw sh
    read -r sw sh < <(xdpyinfo | sed -n 's/ *dimensions: *\([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    xdotool mousemove --sync "$(python3 -c "print(round($sw / 2 + (310 - 50) * $factor))")" \
                             "$(python3 -c "print(round($sh / 2 + (240 - 23) * $factor))")" click 1
    sleep 0.5
}

steps() {
    click showRenderSectionButton
    click renderGenerateButton
    sleep 1
    click renderExportButton
    capture_screen export-chooser
    click_save
    # The write may take a moment on a loaded machine; the bound only ends a failing run.
    for _ in $(seq 100); do ls "$home"/*.wav >/dev/null 2>&1 && break; sleep 0.2; done
    ls "$home"/*.wav >/dev/null 2>&1 && echo "  exported: $(basename "$home"/*.wav)" || { echo "nothing was exported"; exit 1; }
    rm -f "$home"/*.wav

    click renderExportButton
    sleep 1
    rm -f "$TMPDIR"/*" rendered hits "*/*/*.wav
    click_save
    capture export-hit-gone
    click_at 400 300   # a click on the message closes it

    click mainMenuButton2018
    sleep 0.5
    key Down Return
    capture_screen load-preset-dialog
    key Escape
}
