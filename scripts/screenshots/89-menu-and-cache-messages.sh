# What the window says where an item cannot do its work: "Manual PDF" with no
# manual installed; "Open User Click Folder" on a fresh install (the folder is
# made first) on a desktop whose xdg-open finds no program to show it with
# (exit code 3); and CLEAR CACHE after a render, whose display then shows no
# waveform whose file is gone.
settings() {
    export TMPDIR="$home/tmp"
    mkdir -p "$TMPDIR" "$home/bin"
    printf '#!/bin/sh\nexit 3\n' >"$home/bin/xdg-open"
    chmod +x "$home/bin/xdg-open"
    export PATH="$home/bin:$PATH"
}

# Opens the main menu and chooses its Nth item (separators not counted) with the keyboard.
menu_item() {
    click mainMenuButton2018
    sleep 0.5
    local keys=()
    for ((i = 0; i < $1; i++)); do keys+=(Down); done
    key "${keys[@]}" Return
}

steps() {
    menu_item 11
    capture message-manual
    click_at 400 300   # a click on the message closes it

    menu_item 6
    capture message-open-click-folder
    [ -d "$data_folder/Clicks/User" ] && echo "  Clicks/User was made" || { echo "Clicks/User was not made"; exit 1; }
    click_at 400 300

    click showRenderSectionButton
    click renderGenerateButton
    sleep 1
    click settingsButton2018
    click_at 94 372   # CLEAR CACHE: the panel lies at (29, 73), the button at (25, 291) in it
    capture message-clear-cache
    click_at 400 300
    capture render-after-clear-cache
}
