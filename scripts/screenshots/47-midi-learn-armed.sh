# "Set Midi Learn" on the sub's gain fader: the fader is marked until a controller
# is learned or learning is cancelled.
steps() {
    right_click subGainFader
    sleep 0.3
    key Down Return
    capture midi-learn-armed
}
