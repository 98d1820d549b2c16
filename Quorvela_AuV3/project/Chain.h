#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "platform/dispatch/PublishedSnapshot.h"
#include "values/ManualModSources.h"
#include "values/RenderSize.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class FrameBuffer;
class PreviewedEffect;
class Project;
class Track;
class VideoEffect;

// One effect chain of a track: items rendered one over the other, an optional pass through the
// track's feedback stage after them, and items rendered after the feedback. The settings and the
// lists belong to the main thread; the render thread walks immutable snapshots of the lists and
// reads an atomic copy of the feedback flag; the running flag of its live sources belongs to the
// render queue. Held by std::shared_ptr.
class Chain final : public std::enable_shared_from_this<Chain>
{
public:
    using EffectList = std::vector<std::shared_ptr<VideoEffect>>;

    // Named "FX Bus" without items, after the first item's renderer otherwise.
    explicit Chain (EffectList videoEffects);
    // A chain without items named "Chain".
    Chain();
    ~Chain();

    Chain (const Chain&) = delete;
    Chain& operator= (const Chain&) = delete;

    //==============================================================================
    // Main thread.

    const Uuid& id() const noexcept { return identity; }
    // The render side sees the new id from the next frame on.
    void setId (Uuid newId);

    const Published<std::string>& name() const noexcept { return chainName; }
    void setName (std::string newName) { chainName = std::move (newName); }

    const PublishedSnapshot<EffectList>& videoEffects() const noexcept { return effects; }
    void setVideoEffects (EffectList newEffects) { effects = std::move (newEffects); }

    const PublishedSnapshot<EffectList>& postFeedback() const noexcept { return afterFeedback; }
    void setPostFeedback (EffectList newEffects) { afterFeedback = std::move (newEffects); }

    const Published<bool>& isFeedback() const noexcept { return feedbackOn; }
    void setFeedback (bool on);

    // A deep copy through the record with new ids for the chain and its items (the items after the
    // feedback keep theirs); none when the record cannot be written or read.
    std::shared_ptr<Chain> duplicate() const;
    // New ids for the chain and each item of its list.
    void regenerateIdentifiers();

    // Which modulation sources the items use; the feedback flag is the chain's own.
    TrackMods modUsage() const;

    // Releases the video layers for good: every item becomes empty.
    void clear();

    // Feeds id, the item list (its length, then each item) and the name.
    std::size_t hashValue() const noexcept;
    // Equal when the parts the hash feeds are: the id, the items one by one and the name, so a
    // hash collision never makes two chains equal.
    bool operator== (const Chain& other) const noexcept;

    // The chain's record as compact JSON text, for drag and drop.
    std::string transferText() const;
    // Reads a dropped chain with the ids of its record; throws DecodingError when the text is not one.
    static std::shared_ptr<Chain> fromTransferText (std::string_view text);

    //==============================================================================
    // Render thread (resume also from the main thread when a preset is applied).

    // The per-frame step of every item's mix amount (and of the items after the feedback while
    // feedback is on). Either may be null.
    void updateParameterValues (const Track* track, const Project& project);

    // Runs the items over the input (starting from the track's feedback frame while feedback is
    // on), then the feedback stage and the items after it, then splices in a previewed item aimed
    // at this chain. The input itself for a chain without items.
    std::shared_ptr<FrameBuffer> render (const Track* track, const Project& project,
                                         const std::shared_ptr<FrameBuffer>& input, const PreviewedEffect* previewed,
                                         const RenderSize& size);

    // Starts and stops the live sources (cameras, video players); resume does nothing while
    // running.
    void resume();
    void pause();
    // Starts the live sources of every item while running, also of items that joined the chain
    // after it started (a drop into the playing chain); resume alone skips a running chain.
    void wakeSources();
    // Starts or stops the live sources of the items; any thread.
    static void setSourcesRunning (const EffectList& items, bool running);
    bool isRunning() const noexcept { return running.load (std::memory_order_relaxed); }
    void setRunning (bool on) noexcept { running.store (on, std::memory_order_relaxed); }

private:
    friend struct JsonCoder<Chain>;

    void publishId();

    Uuid identity = Uuid::random();
    Published<std::string> chainName;
    PublishedSnapshot<EffectList> effects;
    PublishedSnapshot<EffectList> afterFeedback;
    Published<bool> feedbackOn { false };
    std::atomic<bool> renderFeedbackOn { false };
    // The id as the render thread matches previewed items against it.
    std::atomic<std::shared_ptr<const Uuid>> renderIdentity;
    std::atomic<bool> running { false };
};

// {"is_feedback", "video_effects", "post_feedback", "name", "id"}; the legacy "layer_source" and
// "layer" are read into the first item. "video_effects" and "name" are required. A failure prints
// "Chain Load Error <error>" and throws typeMismatch "Wrong type for Chain"; a value that is no
// object fails as it is. Main thread.
template <>
struct JsonCoder<Chain>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Chain";
    static constexpr std::string_view consoleTag = "Chain Load Error";

    static Json encode (const Chain& chain);
    // Fills a new, not yet shared chain; on failure it keeps what it had.
    static void decodeInto (Chain& chain, const Json& json, const CodingPath& path);
};

} // namespace qv
