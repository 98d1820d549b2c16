/*
 * Works out which of a track's mods, colour and global macros drive something, and stores the
 * answer as one flag each. updateActiveMods walks the locked effects and the chains, modUsage
 * finds the mappings inside an effect list, and collectModUsage turns a single mapping into at
 * most one flag. A walk sets flags but does not clear them, so the order of effects and chains has
 * no influence on the result.
 */
#include "project/Track.h"

#include "project/Chain.h"
#include "render/chain/VideoEffect.h"
#include "render/mix/ISFMixer.h"
#include "render/passes/ISFFeedback.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "values/ColorValue.h"
#include "values/FloatValue.h"
#include "values/Parameter.h"

#include <cstdint>
#include <iterator>
#include <variant>

namespace qv {

namespace {

// The thirteen flags in their order, so that every walk over them agrees.
constexpr bool TrackMods::*allFlags[] = {
    &TrackMods::mod1,    &TrackMods::mod2,    &TrackMods::mod3,    &TrackMods::color,   &TrackMods::feedback,
    &TrackMods::global1, &TrackMods::global2, &TrackMods::global3, &TrackMods::global4, &TrackMods::global5,
    &TrackMods::global6, &TrackMods::global7, &TrackMods::global8,
};

// The sources that set a flag of their own, tested in this order.
constexpr struct { ParameterSource source; bool TrackMods::*flag; } namedSources[] = {
    { ParameterSource::mod1, &TrackMods::mod1 },
    { ParameterSource::mod2, &TrackMods::mod2 },
    { ParameterSource::mod3, &TrackMods::mod3 },
    { ParameterSource::color, &TrackMods::color },
};

// The flags of the global macros, by channel.
constexpr bool TrackMods::*globalFlags[] = {
    &TrackMods::global1, &TrackMods::global2, &TrackMods::global3, &TrackMods::global4,
    &TrackMods::global5, &TrackMods::global6, &TrackMods::global7, &TrackMods::global8,
};

} // namespace

// Adds to the given set without clearing it, so one set can go through many calls. A repeated
// mapping finds its flag already set and changes nothing. The feedback flag is not set here; it
// can arrive only with a chain's own set.
void Track::collectModUsage (const std::optional<ParameterSourceData>& mapping, Mods& into)
{
    if (! mapping.has_value())
        return;

    for (const auto& each : namedSources)
    {
        if (! (into.*each.flag) && mapping->source == each.source)
        {
            into.*each.flag = true;
            return;
        }
    }

    if (mapping->source != ParameterSource::global)
        return;

    // The channel is compared with the index: channel 0 sets global1 and channel 7 sets global8,
    // while -1 or 8 matches none and leaves the set alone.
    for (std::size_t n = 0; n < std::size (globalFlags); ++n)
    {
        if (! (into.*globalFlags[n]) && mapping->channel == static_cast<std::int64_t> (n))
        {
            into.*globalFlags[n] = true;
            return;
        }
    }
}

Track::Mods Track::modUsage (const EffectList& effects)
{
    Mods used;
    for (const auto& effect : effects)
    {
        if (effect == nullptr)
            continue;
        collectModUsage (effect->mixer().dryWet().map(), used);

        const auto scene = effect->renderer().get().sceneWrapper();
        // The mixer's mapping is already counted by now, so an effect without a scene still
        // contributes its dry/wet.
        if (scene == nullptr)
            continue;

        for (const auto& parameter : scene->parameters().get())
        {
            const auto& value = parameter->value();
            if (const auto* number = std::get_if<std::shared_ptr<FloatValue>> (&value))
            {
                collectModUsage ((*number)->map(), used);
            }
            else if (const auto* colour = std::get_if<std::shared_ptr<ColorValue>> (&value))
            {
                // The three components carry separate mappings, so one colour parameter can set up
                // to three flags.
                collectModUsage ((*colour)->h().map(), used);
                collectModUsage ((*colour)->s().map(), used);
                collectModUsage ((*colour)->v().map(), used);
            }
        }
    }
    return used;
}

Track::Mods Track::unionOf (const Mods& first, const Mods& second) noexcept
{
    Mods united;
    for (const auto flag : allFlags)
        united.*flag = first.*flag || second.*flag;
    return united;
}

void Track::updateActiveMods()
{
    Mods used = unionOf (modUsage (postEffects.get()), modUsage (preEffects.get()));
    // Each chain counts, not just the active one. The feedback and mixer mappings join inside the
    // loop, so a track without chains reports its locked effects alone.
    for (const auto& chain : chains.get())
    {
        Mods ofChain = chain->modUsage();
        collectModUsage (feedbackStage->dryWet().map(), ofChain);
        collectModUsage (trackMixer->dryWet().map(), ofChain);
        used = unionOf (used, ofChain);
    }
    mods = used;
}

} // namespace qv
