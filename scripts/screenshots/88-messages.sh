# What the window says where an action has nowhere to go: HELP without a support
# site set up, and a sample dropped beside the three click slots.
settings() {
    export TMPDIR="$home/tmp"
    mkdir -p "$TMPDIR" "$TMPDIR/samples"
    python3 - "$TMPDIR/samples/Tmp Kick.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(48000)
    w.writeframes(b"".join(struct.pack("<h", int(20000 * math.exp(-i / 2000) * math.sin(2 * math.pi * 150 * i / 48000)))
                           for i in range(24000)))
PY
}

steps() {
    local tool="$home/xdnd_drag_source" sx sy
    click helpButton2018
    capture message-help
    click_at 400 300   # a click on the message closes it

    g++ -O1 -o "$tool" "$repo/tests/window/xdnd_drag_source.cpp" -lX11 || exit 1
    # a sample from under the temporary folder, dropped on the second slot: taken
    read -r sx sy < <(to_screen 930 275)
    "$tool" --drop "$window" "$sx" "$sy" "$TMPDIR/samples/Tmp Kick.wav" || { echo "the drop did not finish"; exit 1; }
    # and dropped beside the slots: refused, with the reason
    read -r sx sy < <(to_screen 400 300)
    "$tool" --drop "$window" "$sx" "$sy" "$TMPDIR/samples/Tmp Kick.wav" || { echo "the drop did not finish"; exit 1; }
    capture message-drop-beside-slots
}
