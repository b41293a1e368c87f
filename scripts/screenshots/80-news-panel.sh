# The news panel with two announcements from the local HTTPS server, the older
# one already read. The window is thud_online_screens: the real editor with its
# web service pointed at that server (build it in the tree first).
app="$tree/tests/thud_online_screens"
[ -x "$app" ] || { echo "no $app: cmake --build <tree> --target thud_online_screens"; exit 1; }

settings() {
    setting newsAlreadySeen "12;"
    setting skip "1.1.5"    # the newer version waits behind the top bar's button, no popup
}

steps() {
    sleep 1.5               # the feed and its pictures arrive; the news button blinks
    click newsFeedButton
    capture news-panel
}
