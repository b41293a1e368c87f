# Sourced by the scripts that run a program on a virtual display of its own: HOME
# and the XDG folders in a temporary folder ($home), Xvfb on a display it picks
# itself (so tests running side by side never share one), both gone on exit.
# XVFB_SCREEN may set the screen size before sourcing.
home=$(mktemp -d)
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"

Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x800x24}" -nolisten tcp 3>"$home/.display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$home"' EXIT
for _ in $(seq 100); do [ -s "$home/.display" ] && break; sleep 0.05; done
export DISPLAY=":$(tr -d '[:space:]' < "$home/.display")"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
