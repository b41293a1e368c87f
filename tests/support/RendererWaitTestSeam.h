#pragma once

#include "engine/ThudWholeSoundRenderer.h"

/** While one lives, the renderer's bound (ThudWholeSoundRenderer::getWaitMs: how long a
    rendering may take before its waiter gives up) is this one; afterwards it is the one it
    replaced again. The test programs lengthen it for all their tests: a test asks for a
    rendering that must finish, and on a machine loaded with other tests it can take longer
    than the window would wait, the bound then only ending a failing run. A test of the
    bound itself shortens it. The product never makes one. Made and deleted around the
    tests, before and after any rendering. */
struct RendererWaitTestSeam
{
    explicit RendererWaitTestSeam (int waitMs) : replaced (ThudWholeSoundRenderer::waitMs.exchange (waitMs)) {}

    ~RendererWaitTestSeam() { ThudWholeSoundRenderer::waitMs = replaced; }

    RendererWaitTestSeam (const RendererWaitTestSeam&) = delete;
    RendererWaitTestSeam& operator= (const RendererWaitTestSeam&) = delete;

    const int replaced;
};
