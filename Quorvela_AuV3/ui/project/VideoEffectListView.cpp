/*
 * Keeps a row of card frames in step with a bound list of items. Commands copy the list, edit the
 * copy and set it back; the subscription then posts listChanged(), which matches frames to items
 * and refreshes them. Selection takes the same round trip: focus() writes the id to the app state
 * after a short delay, and the change comes back as a refresh. Each frame decides whether its
 * content stays, follows in place, waits for a mouse release or is remade. Both callbacks are
 * posted, so a card isn't destroyed in the middle of its own command.
 */
#include "ui/project/VideoEffectListView.h"

#include "platform/Console.h"
#include "plugin/appstate/AppState.h"
#include "project/PastedEffects.h"
#include "project/Track.h"
#include "project/TrackVideoEffectDragDelegate.h"
#include "render/chain/VideoEffect.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/Theme.h"
#include "ui/project/EditorDrag.h"
#include "ui/project/KeptViews.h"
#include "ui/project/StripLayout.h"

#include <algorithm>

namespace qv {

namespace {

// One key for the pending selection: focus() schedules under it and the destructor cancels under
// it.
constexpr const char* selectionKey = "fx-selection";
constexpr int plainCardWidth = 100;

// The stand-in card: the item's name in its tint on the card grey, lit while focused.
class PlainEffectCard final : public juce::Component
{
public:
    explicit PlainEffectCard (const EffectCardInputs& shown)
        : inputs (shown), name (shown.item->renderer().get().name())
    {
        setSize (plainCardWidth, juce::roundToInt (layout::cardHeight));
        // Clicks pass through to the frame behind, which does the focusing and dragging.
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics& g) override
    {
        const auto bounds = getLocalBounds().toFloat();
        g.setColour (juce::Colour (0xff121212));
        g.fillRect (bounds);
        if (inputs.isFocused)
        {
            g.setColour (inputs.tint);
            g.drawRect (bounds, 1.0f);
        }
        g.setColour (inputs.tint);
        g.setFont (Theme::font (TextStyle::caption, true));
        g.drawFittedText (juce::String::fromUTF8 ((inputs.isLocked ? "\xf0\x9f\x94\x92 " + name : name).c_str()),
                          getLocalBounds().reduced (6), juce::Justification::centredTop, 3);
    }

private:
    EffectCardInputs inputs;
    std::string name;
};

// Leaves out onAction, since std::function has no equality. That loses nothing here: inputsFor()
// builds each handler from the same list and item, so a new one acts like the old.
bool sameInputs (const EffectCardInputs& a, const EffectCardInputs& b)
{
    return a.item == b.item && a.isFocused == b.isFocused && a.isLocked == b.isLocked && a.tint == b.tint;
}

} // namespace

EffectClipboard EffectClipboard::system()
{
    return {
        ControlEnvironment::systemCopyToClipboard,
        [] { return juce::SystemClipboard::getTextFromClipboard().toStdString(); },
    };
}

EffectCardMaker VideoEffectListView::plainCardMaker()
{
    return [] (const EffectCardInputs& inputs) { return std::make_unique<PlainEffectCard> (inputs); };
}

//==============================================================================
VideoEffectListView::Card::Card (VideoEffectListView& owner, std::shared_ptr<VideoEffect> item)
    : list (owner), shown (std::move (item))
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
}

VideoEffectListView::Card::~Card()
{
    // The content is still alive in this body, so the frame can leave its listener list before
    // either is destroyed.
    if (inner != nullptr)
        inner->removeMouseListener (this);
}

// Tries the cheapest way first: unchanged inputs do nothing, content that can follow is updated, a
// held button postpones, and only then is the content remade.
void VideoEffectListView::Card::show (EffectCardInputs inputs)
{
    if (inner != nullptr && sameInputs (inputs, current))
    {
        // An earlier change may be waiting for the release. The inputs are back to what is shown,
        // so applying it later would bring in a stale state.
        waiting.reset();
        return;
    }
    // Comes before the button check because updating in place keeps the component, and with it the
    // press.
    if (auto* followsInPlace = dynamic_cast<EffectCardContent*> (inner.get()))
    {
        waiting.reset();
        current = std::move (inputs);
        followsInPlace->show (current);
        return;
    }
    // The content under a held button carries the press and any drag begun from it: it is
    // remade once the button is up.
    if (inner != nullptr && isMouseButtonDown (true))
    {
        // Later inputs overwrite earlier ones, so just the newest state is applied after the
        // release.
        waiting = std::move (inputs);
        return;
    }
    waiting.reset();
    current = std::move (inputs);
    if (inner != nullptr)
        inner->removeMouseListener (this);
    // The assignment destroys the old content, which is why the listener was removed just above.
    // The maker has to return a component, as it is used at once.
    inner = list.makeCard (current);
    // The frame hears the card's clicks and drags without taking them from its controls.
    inner->addMouseListener (this, true);
    addAndMakeVisible (*inner);
    // The frame takes its size from the content; idealWidth() and the list's resized() then read
    // the frame's width.
    setSize (inner->getWidth(), inner->getHeight());
}

void VideoEffectListView::Card::takeKeyboardFocus()
{
    // A card with keys of its own (copy, cut) takes the focus; the frame hears the rest.
    if (inner != nullptr && inner->getWantsKeyboardFocus())
        inner->grabKeyboardFocus();
    else
        grabKeyboardFocus();
}

void VideoEffectListView::Card::childBoundsChanged (juce::Component* child)
{
    // The card asked for another width: the list lays its cards out again.
    if (child == inner.get() && child->getWidth() != getWidth())
    {
        setSize (child->getWidth(), child->getHeight());
        list.refreshCards();
    }
}

void VideoEffectListView::Card::resized()
{
    if (inner != nullptr)
        inner->setBounds (getLocalBounds());
}

// Returning false lets the key travel on to the parent components. Delete does so when this item
// isn't the selected one; paste counts as handled even if nothing could be pasted.
bool VideoEffectListView::Card::keyPressed (const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    if (key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey))
        return list.deleteCommand (shown);
    if (key == juce::KeyPress ('x', command, 0))
        list.cut (shown);
    else if (key == juce::KeyPress ('c', command, 0))
        list.copy (shown);
    else if (key == juce::KeyPress ('v', command, 0))
        list.paste();
    else
        return false;
    return true;
}

void VideoEffectListView::Card::mouseDown (const juce::MouseEvent&)
{
    // Each press may start one drag. This re-arms the flag that mouseDrag() sets.
    dragging = false;
    list.focus (shown);
}

void VideoEffectListView::Card::mouseUp (const juce::MouseEvent&)
{
    if (! waiting.has_value())
        return;
    // After the release has reached every listener of the content.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Card> (this)]
    {
        if (safe != nullptr && safe->waiting.has_value())
        {
            auto inputs = std::move (*safe->waiting);
            // Emptied before show(), which may fill it again if the button is down once more.
            safe->waiting.reset();
            safe->show (std::move (inputs));
        }
    });
}

void VideoEffectListView::Card::mouseDrag (const juce::MouseEvent& event)
{
    // Small movements within a click don't count as a drag, and once one has begun, further
    // movement doesn't begin another.
    if (dragging || event.getDistanceFromDragStart() < EditorDrag::startDistance)
        return;
    dragging = true;
    beginDrag();
}

std::optional<std::string> VideoEffectListView::Card::beginDrag()
{
    return EditorDrag::startFromSlot (*this, list.slot, shown, dragPreviewWidth);
}

bool VideoEffectListView::Card::isInterestedInDragSource (const SourceDetails& details)
{
    return EditorDrag::offersText (details);
}

// The drop is applied as soon as the drag enters the card, not on release; itemDropped() is empty
// for that reason. The frame's own item marks the place, so no position is passed.
void VideoEffectListView::Card::itemDragEnter (const SourceDetails& details)
{
    TrackVideoEffectDragDelegate (list.track, std::nullopt, shown, list.slot).applyDrop (EditorDrag::ticketOf (details));
}

//==============================================================================
VideoEffectListView::EndZone::EndZone (VideoEffectListView& owner) : list (owner)
{
    setSize (endZoneWidth, juce::roundToInt (layout::cardHeight));
}

void VideoEffectListView::EndZone::paint (juce::Graphics& g)
{
    g.fillAll (Theme::named (NamedColour::bg));
}

bool VideoEffectListView::EndZone::isInterestedInDragSource (const SourceDetails& details)
{
    return EditorDrag::offersText (details);
}

// With no item to drop onto, the position from the settings says where the drop lands. As with the
// cards, entering is enough.
void VideoEffectListView::EndZone::itemDragEnter (const SourceDetails& details)
{
    TrackVideoEffectDragDelegate (list.track, list.shownSettings.placeholder, {}, list.slot).applyDrop (EditorDrag::ticketOf (details));
}

//==============================================================================
VideoEffectListView::VideoEffectListView (Binding<EffectList> videoEffects, std::shared_ptr<EffectSlot> draggedEffect,
                                          std::shared_ptr<Track> owner, Settings settings, ControlEnvironment controlEnvironment,
                                          EffectCardMaker cardMaker, EffectClipboard board)
    : effects (std::move (videoEffects)),
      slot (std::move (draggedEffect)),
      track (std::move (owner)),
      shownSettings (settings),
      environment (std::move (controlEnvironment)),
      makeCard (std::move (cardMaker)),
      clipboard (std::move (board))
{
    zone = std::make_unique<EndZone> (*this);
    addChildComponent (*zone);

    // Shared by both subscriptions: true means the list itself changed and cards must be matched
    // again, false means only the selection did. The safe pointer covers a view deleted before the
    // posted call runs.
    const auto later = [safe = juce::Component::SafePointer<VideoEffectListView> (this)] (bool changed)
    {
        // A card may be running the command that changed the list: look once it is over.
        juce::MessageManager::callAsync ([safe, changed]
        {
            if (safe == nullptr)
                return;
            if (changed)
                safe->listChanged();
            else
                safe->refreshCards();
        });
    };
    if (auto subscription = effects.subscribe ([later] { later (true); }))
        watches.push_back (std::move (subscription));
    if (environment.appState != nullptr)
        watches.push_back (environment.appState->selectedID().subscribe ([later] (const auto&) { later (false); }));

    // Appearing: the count is taken, and the first list of a new track selects its first item.
    const auto& items = effects();
    // listChanged() compares against this count, so items present from the start don't look like
    // growth.
    itemCount = items.size();
    rebuildCards();
    if (track != nullptr && track->focusFirstEffect())
    {
        // The view has no parent yet, so no card is showing and none takes the keyboard; this only
        // schedules the selection. An empty list schedules an empty one.
        focus (items.empty() ? nullptr : items.front());
        // Cleared so that another list of the same track, built later, doesn't select its own
        // first item.
        track->setFocusFirstEffect (false);
    }
}

VideoEffectListView::~VideoEffectListView()
{
    // Stops new callbacks first, then drops a selection still waiting out its delay.
    watches.clear();
    selection.cancel (selectionKey);
}

void VideoEffectListView::listChanged()
{
    const auto items = effects();
    // Cards are rebuilt before focus(), which can hand the keyboard only to a card that exists.
    rebuildCards();
    // A list that grew hands the selection to its new last item.
    if (itemCount < items.size())
        focus (items.empty() ? nullptr : items.back());
    itemCount = items.size();
}

EffectCardInputs VideoEffectListView::inputsFor (const std::shared_ptr<VideoEffect>& item)
{
    // Focus is drawn from the app state's selection, not from the focused member, so a clicked
    // card lights up only once the delayed selection arrives. Without an app state no card is lit.
    const auto selected = environment.appState != nullptr ? environment.appState->selectedID().get() : std::nullopt;
    return { item, selected.has_value() && *selected == item->id(), shownSettings.isLockedList, tintFor (*item),
             [safe = juce::Component::SafePointer<VideoEffectListView> (this), weak = std::weak_ptr<VideoEffect> (item)] (EffectCardAction action)
             {
                 if (const auto shown = weak.lock(); shown != nullptr && safe != nullptr)
                     safe->handleAction (shown, action);
             } };
}

void VideoEffectListView::rebuildCards()
{
    // Cards of items still in the list stay, so a drag within the list keeps its source card.
    keepViews (shownCards, effects(), [this] (const std::shared_ptr<VideoEffect>& item)
    {
        auto card = std::make_unique<Card> (*this, item);
        addAndMakeVisible (*card);
        return card;
    }, [] (const Card& card) { return card.item(); });
    // Kept cards need this too, as their tint or focus may have changed with the list.
    refreshCards();
}

// The cards come first because new content can change their widths, and the row's width is the sum
// of them.
void VideoEffectListView::refreshCards()
{
    for (auto& card : shownCards)
        card->show (inputsFor (card->item()));
    zone->setVisible (shownCards.empty() && shownSettings.showPlaceholder);
    setSize (idealWidth(), getHeight() > 0 ? getHeight() : juce::roundToInt (layout::cardHeight));
    // setSize() doesn't call resized() when the size stays the same, yet cards may have been
    // swapped or reordered within it.
    resized();
    StripLayout::changedAround (*this);
    repaint();
}

std::vector<VideoEffectListView::Card*> VideoEffectListView::cards() const
{
    std::vector<Card*> shown;
    for (const auto& card : shownCards)
        shown.push_back (card.get());
    return shown;
}

VideoEffectListView::EndZone* VideoEffectListView::endZone() const noexcept
{
    return zone->isVisible() ? zone.get() : nullptr;
}

// The order of the tests is the precedence: an item switched off is grey even in a locked list,
// and a layer in a locked list is white, not orange.
juce::Colour VideoEffectListView::tintFor (const VideoEffect& item) const
{
    if (! item.isEnabled().get())
        return juce::Colours::grey;
    if (shownSettings.isLockedList)
        return juce::Colours::white;
    if (item.renderType() == EffectType::layer)
        return juce::Colours::orange;
    return Theme::globalAccent();
}

// The keyboard focus moves at once, while the selection waits for selectionDelay. A null item
// matches no card and clears the selection.
void VideoEffectListView::focus (const std::shared_ptr<VideoEffect>& item)
{
    std::optional<Uuid> id;
    if (item != nullptr)
        id = item->id();
    // Captures the id and a weak app state, so the pending call keeps neither the item nor the
    // state alive.
    selection.debounce (selectionKey, selectionDelay, [weak = std::weak_ptr<AppState> (environment.appState), id]
    {
        if (const auto appState = weak.lock())
            appState->setSelectedID (id);
    });
    focused = item;
    for (auto& card : shownCards)
        if (card->item() == item && card->isShowing())
            card->takeKeyboardFocus();
}

void VideoEffectListView::removeItem (const VideoEffect& item)
{
    auto list = effects();
    // Matches the very object, not its id. An item no longer in the list ends here without setting
    // the binding, so subscribers hear nothing.
    const auto found = std::find_if (list.begin(), list.end(), [&item] (const auto& each) { return each.get() == &item; });
    if (found == list.end())
        return;
    list.erase (found);
    effects.set (std::move (list));
}

void VideoEffectListView::handleAction (const std::shared_ptr<VideoEffect>& item, EffectCardAction action)
{
    switch (action)
    {
        case EffectCardAction::lock:
            // Locking needs to know which chain the item leaves; with no selected chain the
            // request is ignored. Lock and unlock go through the track rather than this list's
            // binding.
            if (const auto chain = track->selectedChain())
                track->lockEffect (*item, *chain);
            return;
        case EffectCardAction::unlock:
            track->unlockEffect (*item);
            return;
        case EffectCardAction::remove:
            // Unlike deleteCommand(), this doesn't ask whether the item is selected.
            removeItem (*item);
            return;
        case EffectCardAction::focus:
            focus (item);
            return;
    }
}

bool VideoEffectListView::deleteCommand (const std::shared_ptr<VideoEffect>& item)
{
    const auto selected = environment.appState != nullptr ? environment.appState->selectedID().get() : std::nullopt;
    // Right after a click the selection may still be pending, and until it arrives Delete is
    // refused.
    if (! selected.has_value() || *selected != item->id())
        return false;
    removeItem (*item);
    return true;
}

void VideoEffectListView::copy (const std::shared_ptr<VideoEffect>& item)
{
    if (clipboard.put)
        clipboard.put (item->transferText());
}

void VideoEffectListView::cut (const std::shared_ptr<VideoEffect>& item)
{
    copy (item);
    auto list = effects();
    // Goes by id, where removeItem() goes by object, so every entry carrying that id leaves the
    // list.
    std::erase_if (list, [&item] (const auto& each) { return each != nullptr && each->id() == item->id(); });
    effects.set (std::move (list));
}

bool VideoEffectListView::paste()
{
    const auto pasted = PastedEffects::read (clipboard.take ? clipboard.take() : std::string());
    if (! pasted.has_value())
    {
        consoleLine ("Failed Paste " + pasted.error());
        if (environment.appState != nullptr)
            environment.appState->showToast ("exclamationmark.triangle", "Nothing to paste: the clipboard holds no chain items.");
        return false;
    }
    auto list = effects();
    // Pasting 2 items into a list of 3 gives 5; listChanged() then sees the growth and focuses the
    // fifth.
    list.insert (list.end(), pasted->begin(), pasted->end());
    effects.set (std::move (list));
    return true;
}

int VideoEffectListView::idealWidth() const
{
    // Also guards the sum below: size() is unsigned, so subtracting 1 from an empty row would wrap
    // around.
    if (shownCards.empty())
        return shownSettings.showPlaceholder ? endZoneWidth : 0;
    int width = 0;
    for (const auto& card : shownCards)
        width += card->getWidth();
    // Gaps lie only between cards: three cards of 100 need 300 + 2 * 2 = 304.
    return width + cardSpacing * static_cast<int> (shownCards.size() - 1);
}

void VideoEffectListView::resized()
{
    auto area = getLocalBounds();
    zone->setBounds (area.withWidth (endZoneWidth));
    for (auto& card : shownCards)
    {
        // Cards keep their own width and are centred vertically, cut to the row's height if
        // taller. Three cards of 100 start at 0, 102 and 204.
        card->setBounds (area.removeFromLeft (card->getWidth()).withSizeKeepingCentre (card->getWidth(), std::min (area.getHeight(), card->getHeight())));
        area.removeFromLeft (cardSpacing);
    }
}

} // namespace qv
