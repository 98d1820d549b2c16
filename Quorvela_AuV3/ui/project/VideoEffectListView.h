#pragma once

#include "platform/dispatch/Debouncer.h"
#include "platform/dispatch/Signal.h"
#include "project/DragEffectPosition.h"
#include "project/DragSlot.h"
#include "ui/controls/Binding.h"
#include "ui/controls/ControlEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class Track;
class VideoEffect;

// What an effect card's own controls ask of the list that shows it.
enum class EffectCardAction
{
    lock,
    unlock,
    remove,
    focus
};

// What the list gives each card it shows.
struct EffectCardInputs
{
    std::shared_ptr<VideoEffect> item;
    bool isFocused = false;
    bool isLocked = false;
    // The accent of the card's controls.
    juce::Colour tint;
    std::function<void (EffectCardAction)> onAction;
};

// Makes the card of one item; the card sets its own size.
using EffectCardMaker = std::function<std::unique_ptr<juce::Component> (const EffectCardInputs&)>;

// A card that follows new inputs in place; a card that is not one is made again instead.
class EffectCardContent
{
public:
    virtual ~EffectCardContent() = default;
    virtual void show (const EffectCardInputs& inputs) = 0;
};

// Where Cut and Copy put an item's transfer text and Paste reads it: the system clipboard.
struct EffectClipboard
{
    std::function<void (const std::string&)> put;
    std::function<std::string()> take;

    static EffectClipboard system();
};

// One list of chain items as a row of effect cards that edits the list by hand: a click focuses
// a card and, a moment later, selects its item; Delete removes the selected card's item, Cut and
// Copy put it on the clipboard as its transfer text (Cut also removes it) and Paste appends the
// pasted items with new ids; a card's own lock, unlock and delete act on its item; cards drag
// within and between the lists of a track that share the dragged slot. An empty list shows a
// 32-wide end zone that takes drops, when asked to. A list that grows selects its new last item;
// the first list of a new track to appear selects its first. Message thread.
class VideoEffectListView final : public juce::Component
{
public:
    using EffectList = std::vector<std::shared_ptr<VideoEffect>>;
    using EffectSlot = DragSlot<VideoEffect>;

    struct Settings
    {
        // Where a drop on the empty list's end zone lands.
        DragEffectPosition placeholder;
        // The items show as locked: white, locked cards.
        bool isLockedList = false;
        bool showPlaceholder = false;
    };

    static constexpr int endZoneWidth = 32;
    static constexpr int cardSpacing = 2;
    static constexpr int dragPreviewWidth = 100;
    static constexpr std::chrono::milliseconds selectionDelay { 5 };

    class Card;
    class EndZone;

    VideoEffectListView (Binding<EffectList> videoEffects, std::shared_ptr<EffectSlot> draggedEffect, std::shared_ptr<Track> track,
                         Settings settings, ControlEnvironment environment, EffectCardMaker makeCard = plainCardMaker(),
                         EffectClipboard clipboard = EffectClipboard::system());
    ~VideoEffectListView() override;

    // A card that shows the item's name in its tint, until the editor's own card takes its place.
    static EffectCardMaker plainCardMaker();

    std::vector<Card*> cards() const;
    // Null unless the empty list shows it.
    EndZone* endZone() const noexcept;
    std::shared_ptr<VideoEffect> focusedItem() const noexcept { return focused.lock(); }
    const Settings& settings() const noexcept { return shownSettings; }

    // The card's accent: grey when off, white in a locked list, orange for a source layer, the
    // program's accent for an effect.
    juce::Colour tintFor (const VideoEffect& item) const;

    // The commands, as the keys and the cards give them.
    void focus (const std::shared_ptr<VideoEffect>& item);
    void handleAction (const std::shared_ptr<VideoEffect>& item, EffectCardAction action);
    // Only the selected item's card deletes; false when the card is not the selected one.
    bool deleteCommand (const std::shared_ptr<VideoEffect>& item);
    void cut (const std::shared_ptr<VideoEffect>& item);
    void copy (const std::shared_ptr<VideoEffect>& item);
    // False, with the reason printed and shown, when the clipboard holds no chain items.
    bool paste();

    int idealWidth() const;
    void resized() override;

private:
    void rebuildCards();
    void refreshCards();
    void removeItem (const VideoEffect& item);
    void listChanged();
    EffectCardInputs inputsFor (const std::shared_ptr<VideoEffect>& item);

    Binding<EffectList> effects;
    std::shared_ptr<EffectSlot> slot;
    std::shared_ptr<Track> track;
    Settings shownSettings;
    ControlEnvironment environment;
    EffectCardMaker makeCard;
    EffectClipboard clipboard;
    std::weak_ptr<VideoEffect> focused;
    std::size_t itemCount = 0;
    std::vector<std::unique_ptr<Card>> shownCards;
    std::unique_ptr<EndZone> zone;
    Debouncer selection;
    std::vector<Subscription> watches;
};

// The frame around one effect card: it takes the keyboard focus and the commands, drags its item
// and takes dropped items onto its place. Message thread.
class VideoEffectListView::Card final : public juce::Component, public juce::DragAndDropTarget
{
public:
    Card (VideoEffectListView& owner, std::shared_ptr<VideoEffect> item);
    ~Card() override;

    const std::shared_ptr<VideoEffect>& item() const noexcept { return shown; }
    juce::Component* content() const noexcept { return inner.get(); }
    const EffectCardInputs& inputs() const noexcept { return current; }
    // Remakes the content when what it shows changed; while the mouse button is down on it, once
    // the button is up.
    void show (EffectCardInputs inputs);

    // The drag gesture's start: the slot takes the item and the toolkit carries its transfer
    // text; the text, or none when no container carries drags here.
    std::optional<std::string> beginDrag();

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    // The keyboard focus for this card: its content's when the content takes keys, else its own.
    void takeKeyboardFocus();

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDropped (const SourceDetails&) override {}

private:
    VideoEffectListView& list;
    std::shared_ptr<VideoEffect> shown;
    EffectCardInputs current;
    std::optional<EffectCardInputs> waiting;
    std::unique_ptr<juce::Component> inner;
    bool dragging = false;
};

// The empty list's drop place, 32 wide in the "bg" colour. Message thread.
class VideoEffectListView::EndZone final : public juce::Component, public juce::DragAndDropTarget
{
public:
    explicit EndZone (VideoEffectListView& owner);

    void paint (juce::Graphics& g) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDropped (const SourceDetails&) override {}

private:
    VideoEffectListView& list;
};

} // namespace qv
