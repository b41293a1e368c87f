#pragma once

/** One breakpoint of a drawable envelope: its position x (0..1), its value y
    (0..1) and the curve (-1..1, 0 is straight) of the segment that ends at it. */
struct EnvelopeNode
{
    float x = 0.0f;
    float y = 0.0f;
    float curve = 0.0f;

    bool operator== (const EnvelopeNode& other) const noexcept
    {
        return x == other.x && y == other.y && curve == other.curve;
    }

    bool operator!= (const EnvelopeNode& other) const noexcept { return ! operator== (other); }
};
