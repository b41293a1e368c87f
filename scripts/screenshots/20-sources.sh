# Each of the five sources of the envelope display.
steps() {
    local names=(sub-pitch sub-amp click-1 click-2 click-3)
    for n in 0 1 2 3 4; do
        click "sourceButton$n"
        capture "source-${names[$n]}"
    done
}
