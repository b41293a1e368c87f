/*
 * Makes the sub's partial levels, partial ratios, tune and length follow their parameters. The
 * constructor listens to each of those parameters, and any change rewrites the whole shape through
 * apply().
 */
#include "processor/SubShapeFollower.h"

SubShapeFollower::SubShapeFollower (const ProductParameters& p, ThudSub& s)
    : parameters (p),
      sub (s)
{
    for (int k = 0; k < ProductParameters::numPartials; ++k)
        followed.addArray (std::initializer_list<PluginParameter*> { p.subHarmo[k], p.subFreqRatio[k] });

    followed.addArray (std::initializer_list<PluginParameter*> { p.subHarmoMaster, p.subPitch, p.maxEnvTime });

    for (auto* parameter : followed)
        parameter->addListener (this);

    // Written once here, so the sub matches the parameters before any of them changes.
    apply (parameters, sub);
}

SubShapeFollower::~SubShapeFollower()
{
    for (auto* parameter : followed)
        parameter->removeListener (this);
}

void SubShapeFollower::apply (const ProductParameters& p, ThudSub& sub) noexcept
{
    // The master harmonics level scales every partial above the fundamental.
    const auto master = p.subHarmoMaster->getRealValue();
    // Partial 0 is the fundamental, so it keeps its own level and the master does not scale it.
    sub.setPartialLevel (0, p.subHarmo[0]->getRealValue());

    for (int k = 1; k < ProductParameters::numPartials; ++k)
        sub.setPartialLevel (k, p.subHarmo[k]->getRealValue() * master);

    for (int k = 0; k < ProductParameters::numPartials; ++k)
        sub.setPartialRatio (k, p.subFreqRatio[k]->getRealValue());

    sub.setTune (p.subPitch->getRealValue());
    sub.setLengthMs (p.maxEnvTime->getRealValue());
}

void SubShapeFollower::parameterValueChanged (PluginParameter*, double, double)
{
    // The changed parameter is ignored, and every followed value is written again.
    apply (parameters, sub);
}
