/*
 * Keeps a chain of effects that the main thread edits while the render thread draws it. The
 * setters replace whole lists, and updateParameterValues and render walk snapshots, so a list
 * replaced meanwhile does not disturb a walk in progress. A frame passes from item to item, then
 * optionally through the track's feedback stage and a second list, and last through a preview
 * aimed at this chain. Copying goes through the JSON text, which is why duplicate hands out new
 * ids afterwards.
 */
#include "project/Chain.h"

#include "platform/Hashing.h"
#include "project/PreviewedEffect.h"
#include "project/Project.h"
#include "project/Track.h"
#include "render/chain/LayerSource.h"
#include "render/chain/VideoEffect.h"
#include "render/mix/ISFMixer.h"
#include "render/passes/ISFFeedback.h"
#include "values/FloatValue.h"
#include "values/FrameBuffer.h"

#include <functional>

namespace qv {

namespace {

constexpr std::string_view emptyChainName = "FX Bus";
constexpr std::string_view plainChainName = "Chain";

std::string nameFor (const Chain::EffectList& items)
{
    // A list whose first entry is null gets the same name as an empty one, even if later entries
    // are set.
    if (items.empty() || items.front() == nullptr)
        return std::string (emptyChainName);
    return items.front()->renderer().get().name();
}

} // namespace

// What starting or stopping a chain does to the live sources of its items. Camera capture and
// video players come with their source layers; every other kind has nothing to start or stop.
void Chain::setSourcesRunning (const EffectList& items, bool running)
{
    for (const auto& item : items)
    {
        if (item == nullptr)
            continue;
        // Sources kept as records have no player or session to start or stop.
        if (auto* source = item->threadRenderer()->layerSource())
        {
            if (running)
                source->resume();
            else
                source->sleep();
        }
    }
}

// chainName is declared before effects in the class, so nameFor reads the list before the move
// empties it; swapping the two declarations would take the name from a moved-from list.
Chain::Chain (EffectList videoEffects)
    : chainName (nameFor (videoEffects)), effects (std::move (videoEffects))
{
    publishId();
}

Chain::Chain() : chainName (std::string (plainChainName))
{
    publishId();
}

Chain::~Chain() = default;

void Chain::setId (Uuid newId)
{
    identity = newId;
    publishId();
}

void Chain::publishId()
{
    // A new immutable Uuid is swapped in whole, so render cannot see a half-written id. The
    // release order pairs with the acquire load in render.
    renderIdentity.store (std::make_shared<const Uuid> (identity), std::memory_order_release);
}

void Chain::setFeedback (bool on)
{
    // The published flag serves the main thread and the atomic one the render thread, so both must
    // be set together. Relaxed order is enough because no other data is handed over through the
    // flag.
    feedbackOn = on;
    renderFeedbackOn.store (on, std::memory_order_relaxed);
}

std::shared_ptr<Chain> Chain::duplicate() const
{
    // Through the record, so the copy shares nothing with this chain: every item, mixer and
    // value is read anew.
    try
    {
        auto copy = fromTransferText (transferText());
        // The decoded copy still carries the original's ids. Without this step a preview aimed at
        // one chain would show in both, since render matches it by id.
        copy->regenerateIdentifiers();
        return copy;
    }
    catch (const EncodingError&)
    {
        return nullptr;
    }
    catch (const DecodingError&)
    {
        return nullptr;
    }
}

void Chain::regenerateIdentifiers()
{
    setId (Uuid::random());
    for (const auto& item : effects.get())
        if (item != nullptr)
            item->setId (Uuid::random());
}

TrackMods Chain::modUsage() const
{
    auto mods = Track::unionOf (Track::modUsage (effects.get()), Track::modUsage (afterFeedback.get()));
    // Set after the union, so the chain's own flag overrides whatever the two lists gave for
    // feedback.
    mods.feedback = feedbackOn.get();
    return mods;
}

void Chain::clear()
{
    for (const auto& item : effects.get())
        if (item != nullptr)
            item->clearRenderer();
}

std::size_t Chain::hashValue() const noexcept
{
    auto seed = std::hash<Uuid> {} (identity);
    const auto& items = effects.get();
    seed = combineHashOf (seed, items.size());
    // A null item feeds 0 instead of being skipped, so the position of a gap counts: {a, null} and
    // {null, a} feed different sequences.
    for (const auto& item : items)
        seed = combineHash (seed, item != nullptr ? item->hashValue() : 0);
    return combineHashOf (seed, chainName.get());
}

bool Chain::operator== (const Chain& other) const noexcept
{
    if (identity != other.identity || chainName.get() != other.chainName.get())
        return false;

    const auto& mine = effects.get();
    const auto& theirs = other.effects.get();
    if (mine.size() != theirs.size())
        return false;
    for (std::size_t i = 0; i < mine.size(); ++i)
    {
        // Covers a shared item and a pair of nulls at once, so below it a null on either side
        // means a mismatch.
        if (mine[i] == theirs[i])
            continue;
        if (mine[i] == nullptr || theirs[i] == nullptr || ! (*mine[i] == *theirs[i]))
            return false;
    }
    return true;
}

std::string Chain::transferText() const
{
    // An indent of -1 gives compact text on one line; invalid UTF-8 in a string is written as
    // U+FFFD instead of making dump throw.
    return toJson (*this).dump (-1, ' ', false, Json::error_handler_t::replace);
}

std::shared_ptr<Chain> Chain::fromTransferText (std::string_view text)
{
    return decodeJsonText<std::shared_ptr<Chain>> (text);
}

//==============================================================================
void Chain::updateParameterValues (const Track* track, const Project& project)
{
    const TrackModulation* modulation = track;
    const auto items = effects.snapshot();
    for (const auto& item : *items)
        if (item != nullptr)
            item->updateDryWets (modulation, &project);

    if (! renderFeedbackOn.load (std::memory_order_relaxed))
        return;
    const auto post = afterFeedback.snapshot();
    for (const auto& item : *post)
        if (item != nullptr)
            item->updateDryWets (modulation, &project);
}

std::shared_ptr<FrameBuffer> Chain::render (const Track* track, const Project& project,
                                            const std::shared_ptr<FrameBuffer>& input,
                                            const PreviewedEffect* previewed, const RenderSize& size)
{
    // One reading of the flag per frame, so the feedback frame and the feedback pass agree.
    const bool withFeedback = renderFeedbackOn.load (std::memory_order_relaxed) && track != nullptr;

    // The stored feedback frame replaces the input only as the starting picture; each item still
    // gets the real input as its second argument. While the track has no stored frame, the chain
    // starts from the input.
    auto current = input;
    if (withFeedback)
        if (auto stored = track->feedback().buffer())
            current = std::move (stored);

    const auto items = effects.snapshot();
    for (const auto& item : *items)
        if (item != nullptr)
            current = item->renderSource (std::move (current), input, track, project, size);

    if (withFeedback)
    {
        current = track->feedback().render (std::move (current), input, track, project, size);
        const auto post = afterFeedback.snapshot();
        for (const auto& item : *post)
            if (item != nullptr)
                current = item->renderSource (std::move (current), input, track, project, size);
    }

    if (previewed == nullptr || ! previewed->targetId().has_value())
        return current;
    if (*previewed->targetId() != *renderIdentity.load (std::memory_order_acquire))
        return current;

    auto preview = previewed->render (current, track, project, size);
    // With no picture from the chain, the preview stands alone; the mixer runs only when both
    // pictures exist.
    if (current == nullptr)
        return preview;
    if (preview == nullptr)
        return nullptr;
    return project.previewMixer().mixBuffers (project, std::move (current), std::move (preview), size);
}

void Chain::resume()
{
    if (isRunning())
        return;
    setSourcesRunning (*effects.snapshot(), true);
    setRunning (true);
}

void Chain::pause()
{
    setRunning (false);
    setSourcesRunning (*effects.snapshot(), false);
}

void Chain::wakeSources()
{
    setSourcesRunning (*effects.snapshot(), true);
    setRunning (true);
}

} // namespace qv
