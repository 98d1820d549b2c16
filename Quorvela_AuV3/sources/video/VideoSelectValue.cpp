/*
 * Keeps a video playlist's entries and selected index in step with its delegate. Adding, removing,
 * decoding and the automatic step all end in setSelected, which stores the index and then sets up
 * the entry found there or clears. The entry list is replaced before the selection moves, so the
 * lookup runs on the new list. The automatic player points back at the playlist through
 * adoptPlayer, which has to run before autoplay or encode dereferences the player.
 */
#include "sources/video/VideoSelectValue.h"

#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/MainQueue.h"

namespace qv {

std::shared_ptr<VideoSelectValue> VideoSelectValue::create (Entries sources)
{
    auto value = std::make_shared<VideoSelectValue>();
    value->entries = std::move (sources);
    value->adoptPlayer (AutoPlayer::create());
    return value;
}

std::shared_ptr<VideoSelectValue> VideoSelectValue::create (const std::vector<ExternalVideoSource>& sources)
{
    Entries wrapped;
    for (const auto& source : sources)
        wrapped.push_back (std::make_shared<ExternalVideoSourceWrapper> (source));
    return create (std::move (wrapped));
}

void VideoSelectValue::adoptPlayer (std::shared_ptr<AutoPlayer> newPlayer)
{
    // A value not held by a shared_ptr has no self to hand out, so its player is left without a
    // delegate and never steps this list.
    player = std::move (newPlayer);
    // The list is shared by now (create and the shared_ptr decoder make it first).
    if (const auto self = weak_from_this().lock())
        player->setDelegate (std::static_pointer_cast<AutoPlayDelegate> (self));
}

void VideoSelectValue::setSelected (int index)
{
    selection = index;
    // With no delegate set, or one already gone, the index is still stored but nothing is set up
    // or cleared.
    const auto delegate = owner.lock();
    if (delegate == nullptr)
        return;
    if (const auto entry = selectedSource())
        delegate->setupVideo (entry->source(), false);
    else
        delegate->clear();
}

std::shared_ptr<ExternalVideoSourceWrapper> VideoSelectValue::selectedSource() const
{
    const int index = selection.get();
    const auto& list = entries.get();
    // setSelected accepts any index, so the range is checked here: with three entries, -1 and 3
    // both give null, as does any index into an empty list.
    if (index < 0 || static_cast<std::size_t> (index) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t> (index)];
}

void VideoSelectValue::addSource (const ExternalVideoSource& source)
{
    auto list = entries.get();
    list.push_back (std::make_shared<ExternalVideoSourceWrapper> (source));
    const auto last = static_cast<int> (list.size()) - 1;
    entries = std::move (list);
    setSelected (last);
}

void VideoSelectValue::removeSource (std::size_t index)
{
    auto list = entries.get();
    if (index >= list.size())
        return;
    list.erase (list.begin() + static_cast<std::ptrdiff_t> (index));
    entries = std::move (list);
    // Removing index 2 selects 1. Removing index 0 gives max(-1, 0) = 0, the entry that moved up;
    // if the list is now empty, the lookup fails and the delegate clears.
    setSelected (std::max (static_cast<int> (index) - 1, 0));
}

void VideoSelectValue::autoPlayNext()
{
    MainQueue::shared().post ([weak = weak_from_this()] {
        // The selection and the list are read only inside the posted task, not on the thread that
        // ticks. The weak pointer lets the playlist go away before the task runs.
        const auto self = weak.lock();
        if (self == nullptr)
            return;
        const auto count = static_cast<int> (self->entries.get().size());
        // The count guards the remainder against division by zero. With three entries, selection 2
        // wraps to (2 + 1) % 3 = 0; a single entry selects itself again and is set up anew.
        if (count >= 1)
            self->setSelected ((self->selection.get() + 1) % count);
    });
}

//==============================================================================
Json JsonCoder<VideoSelectValue>::encode (const VideoSelectValue& value)
{
    Json object = Json::object();
    object["sources"] = JsonCoder<VideoSelectValue::Entries>::encode (value.entries.get());
    object["selected"] = value.selection.get();
    object["autoplay"] = JsonCoder<AutoPlayer>::encode (*value.player);
    return object;
}

void JsonCoder<VideoSelectValue>::decodeInto (VideoSelectValue& value, const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    decodeGuarded<JsonCoder<VideoSelectValue>> (path, [&] {
        // All three members are read into locals first, so one that is missing or malformed throws
        // before the value has been touched.
        auto sources = decodeMember<VideoSelectValue::Entries> (json, "sources", path);
        const auto selected = decodeMember<int> (json, "selected", path);
        auto player = decodeMember<std::shared_ptr<AutoPlayer>> (json, "autoplay", path);
        value.entries = std::move (sources);
        value.setSelected (selected);
        value.adoptPlayer (std::move (player));
    });
}

} // namespace qv
