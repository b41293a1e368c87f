# A preset whose click sample is not on this machine (a converted preset whose
# click the converter could not find), dropped on the window: the slot says the
# click is missing, and the sub it sets is not marked as edited.
settings() {
    mkdir -p "$home/drops"
    cat >"$home/drops/Missing Click.preset" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Thud2 clicksFiles="Factory/Bass/Gone Kick.wav;;">
  <clickFile0/>
  <pluginParameters subHarmo1="0.6" subHarmo2="0.3" filter2Gain="4.0"/>
</Thud2>
XML
}

steps() {
    local tool="$home/xdnd_drag_source" sx sy
    g++ -O1 -o "$tool" "$repo/tests/window/xdnd_drag_source.cpp" -lX11 || exit 1
    read -r sx sy < <(to_screen 400 300)
    "$tool" --drop "$window" "$sx" "$sy" "$home/drops/Missing Click.preset" || { echo "the drop did not finish"; exit 1; }
    capture missing-click
}
