/*
 * Defines the MIDI-learn target interface's virtual destructor out of line.
 */
#include "parameters/MidiControllable.h"

MidiControllable::~MidiControllable() = default;
