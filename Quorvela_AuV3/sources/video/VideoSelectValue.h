#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "project/AddTarget.h"
#include "sources/video/ExternalVideoSource.h"
#include "values/AutoPlayer.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace qv {

// The owner of a video playlist, told of every change of its selection. Main thread.
class VideoSelectValueDelegate
{
public:
    virtual ~VideoSelectValueDelegate() = default;
    // Make the source the one that plays; the list always passes false for the flag.
    virtual void setupVideo (const ExternalVideoSource& source, bool preview) = 0;
    // The list has no selected entry: stop and drop the playback.
    virtual void clear() = 0;
};

// A video layer's playlist: its entries, the index of the one that plays and the automatic
// player that steps through them. Every assignment of the selection tells the delegate to set up
// the selected entry or to clear. Main thread; the automatic player's ticks run on the render
// thread. Held by std::shared_ptr.
class VideoSelectValue final : public AutoPlayDelegate, public std::enable_shared_from_this<VideoSelectValue>
{
public:
    using Entries = std::vector<std::shared_ptr<ExternalVideoSourceWrapper>>;

    static std::shared_ptr<VideoSelectValue> create (Entries sources = {});
    // Each source wrapped in a new entry.
    static std::shared_ptr<VideoSelectValue> create (const std::vector<ExternalVideoSource>& sources);

    // Use create; public only for std::make_shared.
    VideoSelectValue() = default;
    VideoSelectValue (const VideoSelectValue&) = delete;
    VideoSelectValue& operator= (const VideoSelectValue&) = delete;

    const Uuid& id() const noexcept { return identity; }

    void setDelegate (std::weak_ptr<VideoSelectValueDelegate> newDelegate) { owner = std::move (newDelegate); }

    const Published<int>& selected() const noexcept { return selection; }
    // Stores the index (not clamped), then tells the delegate to set up the entry there, or to
    // clear when there is none; also when the index did not change.
    void setSelected (int index);

    const Published<Entries>& sources() const noexcept { return entries; }
    // The entry at the selection, or null.
    std::shared_ptr<ExternalVideoSourceWrapper> selectedSource() const;

    // Appends the source as a new entry and selects it.
    void addSource (const ExternalVideoSource& source);
    // Removes the entry at the index (ignored when there is none) and selects the one before it.
    void removeSource (std::size_t index);

    AutoPlayer& autoplay() const noexcept { return *player; }

    // The automatic player's step: the next entry, wrapping after the last; posted to the main
    // thread.
    void autoPlayNext() override;

    bool operator== (const VideoSelectValue& other) const noexcept { return identity == other.identity; }

    // The add target of this list in the chain that holds its layer.
    static AddTarget addTarget (const std::shared_ptr<VideoSelectValue>& list, std::shared_ptr<Chain> chain)
    {
        return { AddTarget::VideoSource { list, list != nullptr ? list->id() : Uuid(), std::move (chain) } };
    }

private:
    friend struct JsonCoder<VideoSelectValue>;

    void adoptPlayer (std::shared_ptr<AutoPlayer> newPlayer);

    Uuid identity = Uuid::random();
    std::weak_ptr<VideoSelectValueDelegate> owner;
    std::shared_ptr<AutoPlayer> player;
    Published<int> selection { 0 };
    Published<Entries> entries;
};

// {"sources", "selected", "autoplay"}, all required; reading tells no delegate. A failure throws
// typeMismatch "Wrong type for Video Select Value" without a console line.
template <>
struct JsonCoder<VideoSelectValue>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Video Select Value";

    static Json encode (const VideoSelectValue& value);
    static void decodeInto (VideoSelectValue& value, const Json& json, const CodingPath& path);
};

} // namespace qv
