#include "plugin/appstate/AppState.h"

#include "platform/Hashing.h"
#include "project/Chain.h"
#include "project/Track.h"
#include "render/chain/VideoEffect.h"

#include <algorithm>

#include <type_traits>

namespace qv {

namespace {

// Whether the two previews show the same item object.
bool showSameItem (const PreviewedEffect& a, const PreviewedEffect& b)
{
    if (a.wrapper().index() != b.wrapper().index())
        return false;
    return std::visit ([&b] (const auto& item)
    {
        return item == std::get<std::decay_t<decltype (item)>> (b.wrapper());
    }, a.wrapper());
}

} // namespace

bool AppState::RightPane::operator== (const RightPane& other) const
{
    if (pane.index() != other.pane.index())
        return false;
    if (const auto* add = std::get_if<Add> (&pane))
        return add->target == std::get<Add> (other.pane).target;
    return true;
}

std::size_t AppState::RightPane::hashValue() const
{
    const auto seed = combineHashOf (0, pane.index());
    if (const auto* add = std::get_if<Add> (&pane))
        return combineHash (seed, add->target.hashValue());
    return seed;
}

std::size_t AppState::Toast::hashValue() const
{
    return combineHashOf (combineHashOf (combineHashOf (0, id), image), text);
}

AppState::AppState (MainQueue& mainQueue)
    : queue (mainQueue), debouncer (mainQueue), alive (std::make_shared<AppState*> (this))
{
}

AppState::~AppState() = default;

void AppState::setSelectedID (std::optional<Uuid> id)
{
    selectedId.set (id);
    if (! paramResetDisabled)
        selectParameter (nullptr);
}

void AppState::preview (PreviewedEffect::Wrapper wrapper, const AddTarget& target)
{
    setPreviewedFX (std::make_shared<const PreviewedEffect> (target.targetId(), std::move (wrapper)));
}

void AppState::setPreviewedFX (std::shared_ptr<const PreviewedEffect> effect)
{
    // The render thread may still draw the replaced preview in its current frame; it keeps its
    // own reference, and the items it clears become empty rather than invalid.
    auto replaced = previewed.get();
    previewed.set (std::move (effect));
    if (replaced == nullptr)
        return;
    // Previewing the same item again must not empty the item the new preview shows.
    const auto& current = previewed.get();
    if (current != nullptr && (current == replaced || showSameItem (*current, *replaced)))
        return;
    replaced->clear();
}

void AppState::selectParameter (std::shared_ptr<const SelectedParameter> selected)
{
    parameter.set (std::move (selected));
    paramResetDisabled = true;
    // Trailing: the reset is allowed again once no selection has come for the guard time. The
    // debouncer is this state's own, so its timer runs nothing once the state is gone.
    debouncer.debounce (std::string (parameterResetKey), parameterResetGuard, [this] { paramResetDisabled = false; });
}

void AppState::showToast (std::string image, std::string text)
{
    shownToast.set (Toast { Uuid::random(), std::move (image), std::move (text) });
    queue.postAfter (toastDuration, [weakSelf = std::weak_ptr<AppState*> (alive)]
    {
        if (const auto self = weakSelf.lock())
            (*self)->shownToast.set (std::nullopt);
    });
}

void AppState::trackRemoved (const Track& removed, const std::shared_ptr<Track>& replacement)
{
    if (const auto& current = track.get(); current == nullptr || current->id() == removed.id())
        setCurrentTrack (replacement);

    if (const auto& id = selectedId.get())
    {
        const auto holds = [&id] (const Track::EffectList& items)
        {
            return std::any_of (items.begin(), items.end(), [&id] (const auto& item) { return item->id() == *id; });
        };
        bool inTrack = holds (removed.lockedEffects().get()) || holds (removed.lockedPreEffects().get());
        for (const auto& chain : removed.modules().get())
            inTrack = inTrack || holds (chain->videoEffects().get());
        if (inTrack)
            selectedId.set (std::nullopt);
    }

    if (const auto& selected = parameter.get())
    {
        const auto& value = std::get<SelectedParameter::Float> (selected->parameter()).value.get();
        if (value == &removed.fader() || value == &removed.mod1() || value == &removed.mod2() || value == &removed.mod3())
            parameter.set (nullptr);
    }
}

void AppState::setRightPane (std::optional<RightPane> pane)
{
    right.set (std::move (pane));
    if (! right.get().has_value())
        setPreviewedFX (nullptr);
}

bool AppState::openSettings (const std::shared_ptr<GlobalState>& state) const
{
    if (! settingsOpener)
        return false;
    settingsOpener (state);
    return true;
}

} // namespace qv
