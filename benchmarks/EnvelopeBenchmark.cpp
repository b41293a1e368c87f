#include <benchmark/benchmark.h>

#include "engine/EnvelopeRenderer.h"
#include "engine/ThudEnvelope.h"

#include <vector>

// One rendering of an eight-node envelope with curves, as the background worker
// does it after an edit: the segments into the raw table, then the time warp
// into an output table. Target: at most 10 ms.
static void BM_EnvelopeRendering (benchmark::State& state)
{
    const std::vector<EnvelopeNode> nodes { { 0.0f, 1.0f, 0.0f }, { 0.05f, 0.8f, 0.6f }, { 0.15f, 0.9f, -0.4f }, { 0.3f, 0.4f, 0.9f }, { 0.45f, 0.5f, -0.8f }, { 0.6f, 0.2f, 0.3f }, { 0.8f, 0.1f, -0.2f }, { 1.0f, 0.0f, 0.5f } };
    EnvelopeRenderer renderer;
    std::vector<float> table ((size_t) EnvelopeRenderer::tableSize);

    for (auto _ : state)
    {
        renderer.drawSegments (nodes, ThudEnvelope::newCurveScale);
        renderer.warpInto (table.data());
        benchmark::DoNotOptimize (table.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK (BM_EnvelopeRendering)->Unit (benchmark::kMillisecond);
