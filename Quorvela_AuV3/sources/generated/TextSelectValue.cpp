/*
 * Keeps the text items, the selected index and the player that moves the index on. Each change on
 * the main thread ends in publishCurrent, directly or through setSelected, which looks the item up
 * again and stores it in one atomic pointer. The render thread loads that pointer and needs
 * neither the vector nor the index. New code that changes the items or the index must publish too,
 * or the render thread goes on drawing the earlier item.
 */
#include "sources/generated/TextSelectValue.h"

#include "platform/Console.h"
#include "platform/coding/JsonSchema.h"
#include "sources/generated/TextValueWrapper.h"

namespace qv {

std::shared_ptr<TextSelectValue> TextSelectValue::create (Items newItems)
{
    auto list = std::make_shared<TextSelectValue>();
    list->player->setDelegate (list);
    list->items = std::move (newItems);
    list->publishCurrent();
    return list;
}

TextSelectValue::TextSelectValue() : player (AutoPlayer::create()) {}

void TextSelectValue::setSources (Items newItems)
{
    // The index is kept, so whichever item now stands at that place becomes the current one, or
    // none if the new list is too short.
    items = std::move (newItems);
    publishCurrent();
}

void TextSelectValue::setSelected (int index)
{
    selectedIndex = index;
    publishCurrent();
    if (const auto current = currentSource())
        if (const auto delegate = owner.lock())
            delegate->setLabel (current->text().get());
}

std::shared_ptr<TextValueWrapper> TextSelectValue::currentSource() const
{
    const auto index = selectedIndex.get();
    const auto& list = items.get();
    // The sign is tested first, because a negative index cast to size_t would turn into a huge
    // number.
    if (index < 0 || static_cast<std::size_t> (index) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t> (index)];
}

void TextSelectValue::select (const TextValueWrapper& item)
{
    const auto& list = items.get();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->id() == item.id())
        {
            setSelected (static_cast<int> (i));
            consoleLine ("SELECT " + std::to_string (i));
            return;
        }
}

void TextSelectValue::add (std::shared_ptr<TextValueWrapper> item)
{
    // Works on a copy and assigns it back, so the change is published as one whole new list.
    auto list = items.get();
    list.push_back (std::move (item));
    items = std::move (list);
    setSelected (static_cast<int> (items.get().size()) - 1);
}

void TextSelectValue::remove (int index)
{
    auto list = items.get();
    if (index < 0 || static_cast<std::size_t> (index) >= list.size())
        return;
    list.erase (list.begin() + index);
    items = std::move (list);
    // Removing index 3 selects 2, and removing 0 selects 0, the item that moved up. After the last
    // item is gone, index 0 finds nothing and null is published.
    setSelected (index - 1 < 0 ? 0 : index - 1);
}

void TextSelectValue::autoPlayNext()
{
    const auto count = static_cast<int> (items.get().size());
    // With three items, index 2 gives 3 % 3 = 0; the count test above keeps the remainder from
    // dividing by zero.
    if (count >= 1)
        setSelected ((selectedIndex.get() + 1) % count);
}

void TextSelectValue::publishCurrent()
{
    renderCurrent.store (currentSource(), std::memory_order_release);
}

//==============================================================================
Json JsonCoder<TextSelectValue>::encode (const TextSelectValue& list)
{
    Json object = Json::object();
    Json sources = Json::array();
    for (const auto& item : list.items.get())
        sources.push_back (JsonCoder<TextValueWrapper>::encode (*item));
    object["sources"] = std::move (sources);
    object["selected"] = list.selectedIndex.get();
    object["autoplay"] = JsonCoder<AutoPlayer>::encode (*list.player);
    return object;
}

void JsonCoder<TextSelectValue>::decodeInto (TextSelectValue& list, const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    decodeGuarded<JsonCoder<TextSelectValue>> (path, [&] {
        auto sources = decodeMember<TextSelectValue::Items> (json, "sources", path);
        const auto selected = decodeMember<int> (json, "selected", path);
        auto player = decodeMember<std::shared_ptr<AutoPlayer>> (json, "autoplay", path);

        // The items go in before the index, since setSelected looks the item up in them. All three
        // members have been read by now, so a missing one changes nothing.
        list.items = std::move (sources);
        list.setSelected (selected);
        list.player = std::move (player);
        list.player->setDelegate (list.weak_from_this());
    });
}

} // namespace qv
