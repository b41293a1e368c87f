# A click sample dragged over the second click slot: the three drop overlays lit,
# the one under the pointer strongest. The drag is a real file drag between two X
# clients: a tiny drag source made here (tests/window/xdnd_drag_source.cpp, built by this
# scenario) holds it over the window without dropping.
settings() {
    # Files in the temporary folder are refused (the editor's own rendered hits live
    # there): the app gets one of its own, apart from the dragged file.
    export TMPDIR="$home/tmp"
    mkdir -p "$TMPDIR"
}

steps() {
    local tool="$home/xdnd_drag_source" wav="$home/drops/Dropped Kick.wav" sx sy source
    g++ -O1 -o "$tool" "$repo/tests/window/xdnd_drag_source.cpp" -lX11 || exit 1
    mkdir -p "$home/drops"
    python3 - "$wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(48000)
    w.writeframes(b"".join(struct.pack("<h", int(20000 * math.exp(-i / 2000) * math.sin(2 * math.pi * 180 * i / 48000)))
                           for i in range(24000)))
PY
    # The middle of the second slot's overlay (794, 226, 272 x 99 at scale 1).
    read -r sx sy < <(to_screen 930 275)
    "$tool" "$window" "$sx" "$sy" "$wav" &
    source=$!
    sleep 1
    capture drop-overlays
    kill "$source"
    wait "$source"
}
