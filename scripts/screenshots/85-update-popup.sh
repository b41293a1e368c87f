# The update popup offering version 1.1.5 with its change log, from the local
# HTTPS server (thud_online_screens, as in 80-news-panel.sh).
app="$tree/tests/thud_online_screens"
[ -x "$app" ] || { echo "no $app: cmake --build <tree> --target thud_online_screens"; exit 1; }

settings() {
    setting newsAlreadySeen "12;15;"
}

steps() {
    sleep 1.5               # the versions, then the change log, arrive
    capture update-popup
}
