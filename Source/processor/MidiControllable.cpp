/*
 * Gives MidiControllable's virtual destructor its single defaulted definition.
 */
#include "processor/MidiControllable.h"

MidiControllable::~MidiControllable() = default;
