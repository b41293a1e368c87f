#pragma once

#include "engine/ThudWholeSoundRenderer.h"

/** While one lives, a blocking rendering (ThudWholeSoundRenderer::renderToFile, and so the
    editor's RENDER) waits this long for its file instead of the window's few seconds. A test
    asks for a rendering that must finish; on a machine loaded with other tests it can take
    longer than the window would wait, and the bound then only ends a failing run. The
    product never makes one. Made and deleted around the tests, before and after any rendering. */
struct RendererWaitTestSeam
{
    explicit RendererWaitTestSeam (int waitMs)
    {
        ThudWholeSoundRenderer::waitMs = waitMs;
    }

    ~RendererWaitTestSeam()
    {
        ThudWholeSoundRenderer::waitMs = ThudWholeSoundRenderer::maxWaitMs;
    }

    RendererWaitTestSeam (const RendererWaitTestSeam&) = delete;
    RendererWaitTestSeam& operator= (const RendererWaitTestSeam&) = delete;
};
