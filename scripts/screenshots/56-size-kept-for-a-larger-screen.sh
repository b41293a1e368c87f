# A size chosen on a larger screen: the settings hold twice the size of this run, which
# does not fit the virtual screen (run one scale at a time, --scales 100 or --scales 200,
# so the screen is sized for that one). The size box shows the size the window has and
# its list explains the kept one.
settings() {
    setting defaultUIscaleOption $(( scale * 2 ))
}

steps() {
    click settingsButton2018
    capture size-box-kept
    click_at 136 248   # the size box (77, 168, 60 x 14 in the panel at 29, 73)
    sleep 0.3
    capture size-menu-kept
}
