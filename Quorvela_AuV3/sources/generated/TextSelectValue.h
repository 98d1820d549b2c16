#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "values/AutoPlayer.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class TextValueWrapper;

// The owner of a text list (the text source): the list writes the owner's label, the text of the
// selected item, whenever the selection changes. Main thread.
class TextSelectValueDelegate
{
public:
    virtual ~TextSelectValueDelegate() = default;
    virtual void setLabel (const std::string& label) = 0;
};

// The ordered text items of a text source, the selected index and the automatic player that
// steps through them. Everything here belongs to the main thread except threadCurrentSource,
// which the render thread reads: the selected item, republished on every change. Held by
// std::shared_ptr (use create).
class TextSelectValue final : public AutoPlayDelegate, public std::enable_shared_from_this<TextSelectValue>
{
public:
    using Items = std::vector<std::shared_ptr<TextValueWrapper>>;

    // A list of the items, the first selected, with a player in mode none stepping it.
    static std::shared_ptr<TextSelectValue> create (Items items);

    // Use create; public for reading records (std::make_shared, then decodeInto).
    TextSelectValue();

    TextSelectValue (const TextSelectValue&) = delete;
    TextSelectValue& operator= (const TextSelectValue&) = delete;

    const Uuid& id() const noexcept { return identity; }

    //==============================================================================
    // Main thread.

    void setDelegate (std::weak_ptr<TextSelectValueDelegate> newDelegate) { owner = std::move (newDelegate); }

    AutoPlayer& autoplay() const noexcept { return *player; }

    const Published<Items>& sources() const noexcept { return items; }
    void setSources (Items newItems);

    // Not clamped: it may lie outside the list, and then no item is current.
    const Published<int>& selected() const noexcept { return selectedIndex; }
    // Publishes the index, then gives the owner the current item's text as its label (when both
    // exist).
    void setSelected (int index);

    // The item at the selected index, or null.
    std::shared_ptr<TextValueWrapper> currentSource() const;

    // Selects the first item with the given item's id; nothing happens when there is none.
    void select (const TextValueWrapper& item);
    // Appends the item and selects it.
    void add (std::shared_ptr<TextValueWrapper> item);
    // Removes the item at a valid index and selects the one before it (or the first).
    void remove (int index);

    // The player's step: the next item, wrapping round; nothing on an empty list.
    void autoPlayNext() override;

    //==============================================================================
    // Render thread.
    std::shared_ptr<TextValueWrapper> threadCurrentSource() const noexcept
    {
        return renderCurrent.load (std::memory_order_acquire);
    }

private:
    friend struct JsonCoder<TextSelectValue>;

    void publishCurrent();

    Uuid identity = Uuid::random();
    std::weak_ptr<TextSelectValueDelegate> owner;
    std::shared_ptr<AutoPlayer> player;
    Published<int> selectedIndex { 0 };
    Published<Items> items;
    std::atomic<std::shared_ptr<TextValueWrapper>> renderCurrent;
};

// {"sources": [item...], "selected": integer, "autoplay": <player>}, all required. A failure
// inside prints "Text List Decode Error <error>" and throws typeMismatch "Wrong type for Text
// List"; a value that is no object fails as it is. The owner sets itself as delegate afterwards.
// Main thread.
template <>
struct JsonCoder<TextSelectValue>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Text List";
    static constexpr std::string_view consoleTag = "Text List Decode Error";

    static Json encode (const TextSelectValue& list);
    static void decodeInto (TextSelectValue& list, const Json& json, const CodingPath& path);
};

} // namespace qv
