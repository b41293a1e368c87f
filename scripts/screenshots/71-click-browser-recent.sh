# The first click slot's browser on its Recent tab, with a folder of samples the
# click chooser remembered (the settings' "lastLoadedClicksFolders").
settings() {
    local folder="$home/Samples/Field Recordings From The Old Attic Sessions"
    mkdir -p "$folder"
    python3 - "$folder" <<'PY'
import math, struct, sys, wave
for i, name in enumerate(["Vinyl Knock", "Door Slam", "Rim Tap", "Stick Click", "Kettle Lid"]):
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(44100)
        w.writeframes(b"".join(struct.pack("<h", int(12000 * math.exp(-n / 800.0) * math.sin(n * 0.05 * (i + 1))))
                               for n in range(8000)))
PY
    setting lastLoadedClicksFolders "$folder"
}

steps() {
    local x y w h
    read -r x y w h < <(rect clickComboBox0)
    click clickComboBox0
    sleep 0.5
    # The browser (330 x 250 design pixels) lies 3 window pixels into the bottom of its
    # button, moved left to end 5 window pixels inside the window; its tabs and lists are
    # placed in design pixels.
    local at="f = $factor; bx = $design_w * f - 5 - 330 * f; by = ($y + $h) * f - 3"
    click_at $(python3 -c "$at; print((bx + 200.5 * f) / f, (by + 25.5 * f) / f)")     # Recent tab
    sleep 0.3
    click_at $(python3 -c "$at; print((bx + 85 * f) / f, (by + 92 * f) / f)")         # the first recent folder
    sleep 0.5
    capture click-browser-recent
}
