# The whole-hit display while a hit renders: "RENDERING" over the previous hit, drawn
# faintly; and, when the rendering has not finished within the renderer's bound (4 s),
# the message that gives it up. The rendering is made to wait: the instance's worker,
# which renders, is held for the pictures (thread_holder), as long work ahead of it
# would hold it.
steps() {
    local tool="$home/thread_holder" line
    g++ -O1 -o "$tool" "$repo/tests/window/thread_holder.cpp" || exit 1

    click showRenderSectionButton
    click renderGenerateButton
    sleep 2   # the first hit, drawn

    coproc HOLDER { "$tool" "$app_pid" worker; }
    read -r line <&"${HOLDER[0]}"
    [ "$line" = held ] || { echo "the worker could not be held"; exit 1; }
    click renderGenerateButton
    capture render-rendering
    sleep 5   # past the bound
    capture render-too-long
    echo go >&"${HOLDER[1]}"
    wait "$HOLDER_PID" || { echo "the worker was not let go"; exit 1; }
}
