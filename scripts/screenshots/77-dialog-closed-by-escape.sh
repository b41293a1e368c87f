# "Load Preset" opens the window's own file dialog (no zenity or kdialog here),
# which takes the keyboard focus: Escape closes it, and the window is drawn again
# where the dialog was. The same after the main menu closes on Escape.
steps() {
    click mainMenuButton2018
    sleep 0.5
    xdotool key Escape
    sleep 0.3
    click mainMenuButton2018
    sleep 0.5
    click_at 480 66
    sleep 1
    # No window is given the focus here: the dialog took it when it opened.
    xdotool key Escape
    sleep 0.5
    capture load-preset-closed-by-escape
}
