/*
 * Turns a track into a JSON record and back. encode writes the members one by one through put,
 * which adds the member's key to the path of a nested failure. decodeInto works in two phases: it
 * reads the record into locals, with defaults for most absent members, and then moves them into
 * the track in an order that its setters depend on. Both sides spell out the same keys, so a key
 * changed in one has to change in the other.
 */
#include "project/Track.h"

#include "platform/Console.h"
#include "platform/coding/JsonListBounds.h"
#include "project/Chain.h"
#include "project/RecordBounds.h"
#include "render/chain/VideoEffect.h"
#include "render/mix/ISFMixer.h"
#include "render/passes/ISFFeedback.h"
#include "values/BoolValue.h"

#include <functional>

namespace qv {

namespace {

// Writes one member, naming it in the path of a nested record's failure.
void put (Json& object, const char* key, const std::function<Json()>& encode)
{
    try
    {
        // The member is encoded inside the try, which is why callers pass a function: a value
        // built by the caller would throw before the key could be added to the path.
        object[key] = encode();
    }
    catch (const EncodingError& error)
    {
        throw error.within (std::string (key));
    }
}

// The default is made only when the read returns no value. A malformed member throws out of here
// instead, so bad data is not quietly replaced by a default.
template <class Value>
std::shared_ptr<Value> memberOr (const Json& json, std::string_view key, const CodingPath& path,
                                 const std::function<std::shared_ptr<Value>()>& makeDefault)
{
    if (auto decoded = decodeMemberIfPresent<std::shared_ptr<Value>> (json, key, path))
        return std::move (*decoded);
    return makeDefault();
}

} // namespace

Json JsonCoder<Track>::encode (const Track& track)
{
    Json object = Json::object();
    put (object, "modules", [&] { return toJson (track.chains.get()); });
    put (object, "mixer", [&] { return toJson (*track.trackMixer); });
    put (object, "fader", [&] { return toJson (*track.faderValue); });
    put (object, "name", [&] { return toJson (track.trackName.get()); });
    put (object, "mod1", [&] { return toJson (*track.mod1Value); });
    put (object, "mod2", [&] { return toJson (*track.mod2Value); });
    put (object, "mod3", [&] { return toJson (*track.mod3Value); });
    put (object, "color", [&] { return toJson (track.colour.get()); });
    put (object, "id", [&] { return toJson (track.identity); });
    put (object, "track_auto_play", [&] { return toJson (*track.autoPlayer); });
    put (object, "feedback", [&] { return toJson (*track.feedbackStage); });
    put (object, "is_pre_f_x_enabled", [&] { return toJson (*track.preSwitch); });
    put (object, "is_post_f_x_enabled", [&] { return toJson (*track.postSwitch); });
    put (object, "locked_effects", [&] { return toJson (track.postEffects.get()); });
    put (object, "locked_pre_effects", [&] { return toJson (track.preEffects.get()); });
    put (object, "selected_index", [&] { return toJson (track.selection.get()); });
    put (object, "override_rendering", [&] { return toJson (track.overrideOn.get()); });
    put (object, "override_aspect_ratio", [&] { return toJson (track.keepAspect.get()); });
    put (object, "override_render_size", [&] { return toJson (track.overrideSize.get()); });
    put (object, "background_render", [&] { return toJson (track.renderInBackground.get()); });
    return object;
}

void JsonCoder<Track>::decodeInto (Track& track, const Json& json, const CodingPath& path)
{
    // This stands outside the try, so a value that is no object fails with this check's own error,
    // without the printing and the record wrapper below.
    requireObject (json, path);

    // Everything is read into locals first, so a failure leaves the track as it was.
    struct Read
    {
        Uuid id;
        Track::ChainList modules;
        std::shared_ptr<ISFMixer> mixer;
        std::shared_ptr<ISFFeedback> feedback;
        std::shared_ptr<AutoPlayer> autoPlay;
        std::shared_ptr<FloatValue> mod1, mod2, mod3, fader;
        // The starting values from here on do not decide what an absent member becomes, as each is
        // overwritten below before the track is touched. To change a default, change the one given
        // at the read.
        TrackColor colour = TrackColor::red;
        std::string name;
        bool overrideRendering = false;
        bool overrideAspectRatio = true;
        RenderSize overrideSize = Track::defaultOverrideSize();
        bool backgroundRender = false;
        std::shared_ptr<BoolValue> preSwitch, postSwitch;
        Track::EffectList lockedEffects, lockedPreEffects;
        int selectedIndex = 0;
    } read;

    // Only a DecodingError becomes a record failure. Other exceptions pass through unprinted, and
    // the track is still untouched because nothing inside the try assigns to it.
    try
    {
        // A record without an id gets a new random one at each read, so reading it twice gives two
        // identities.
        read.id = decodeMemberIfPresent<Uuid> (json, "id", path).value_or (Uuid::random());
        // The count is checked before the list is decoded, so an overlong list is refused before
        // its chains are built. Unlike the other members, modules has no default, and a record
        // without it fails.
        requireArrayAtMost (json, "modules", path, recordBounds::chainsPerTrack,
                            "A track holds at most " + std::to_string (recordBounds::chainsPerTrack) + " chains");
        read.modules = decodeMember<Track::ChainList> (json, "modules", path);
        // Unlike a made track's, a read track's mixer without a record follows no fader.
        read.mixer = memberOr<ISFMixer> (json, "mixer", path,
                                         [] { return std::make_shared<ISFMixer> (ISFMixer::BlendMode::max, true); });
        read.feedback = memberOr<ISFFeedback> (json, "feedback", path, [] { return std::make_shared<ISFFeedback>(); });

        // When both keys are there, track_auto_play wins; autoplay is looked at only in its
        // absence, and encode does not write it.
        if (auto player = decodeMemberIfPresent<std::shared_ptr<AutoPlayer>> (json, "track_auto_play", path))
            read.autoPlay = std::move (*player);
        else
            // Older files kept only the mode.
            read.autoPlay = AutoPlayer::create (
                decodeMemberIfPresent<AutoPlayer::Playback> (json, "autoplay", path).value_or (AutoPlayer::Playback::none));

        const auto knob = [] { return FloatValue::make (Track::defaultMod); };
        read.mod1 = memberOr<FloatValue> (json, "mod1", path, knob);
        read.mod2 = memberOr<FloatValue> (json, "mod2", path, knob);
        read.mod3 = memberOr<FloatValue> (json, "mod3", path, knob);
        read.colour = decodeMemberIfPresent<TrackColor> (json, "color", path).value_or (TrackColor::red);
        read.fader = memberOr<FloatValue> (json, "fader", path, [] { return FloatValue::make (Track::defaultFader); });
        read.name = decodeMemberIfPresent<std::string> (json, "name", path).value_or ("Track");
        read.overrideRendering = decodeMemberIfPresent<bool> (json, "override_rendering", path).value_or (false);

        // Anything but a Bool here keeps the override's own aspect ratio.
        try
        {
            // The inner catch covers this member alone. A text here leaves the setting true and
            // the read goes on, while the same mistake in override_rendering reaches the outer
            // catch and fails the whole record.
            read.overrideAspectRatio = decodeMemberIfPresent<bool> (json, "override_aspect_ratio", path).value_or (true);
        }
        catch (const DecodingError&)
        {
            read.overrideAspectRatio = true;
        }

        read.overrideSize = decodeMemberIfPresent<RenderSize> (json, "override_render_size", path)
                                .value_or (Track::defaultOverrideSize());
        read.backgroundRender = decodeMemberIfPresent<bool> (json, "background_render", path).value_or (false);

        // A factory rather than one value: each absent switch gets a BoolValue of its own, so
        // turning one on leaves the other off.
        const auto off = [] { return std::make_shared<BoolValue> (false); };
        read.preSwitch = memberOr<BoolValue> (json, "is_pre_f_x_enabled", path, off);
        read.postSwitch = memberOr<BoolValue> (json, "is_post_f_x_enabled", path, off);
        const auto itemsBound = "A track holds at most " + std::to_string (recordBounds::itemsPerList) + " locked effects";
        requireArrayAtMost (json, "locked_effects", path, recordBounds::itemsPerList, itemsBound);
        requireArrayAtMost (json, "locked_pre_effects", path, recordBounds::itemsPerList, itemsBound);
        read.lockedEffects = decodeMemberIfPresent<Track::EffectList> (json, "locked_effects", path).value_or (Track::EffectList {});
        read.lockedPreEffects = decodeMemberIfPresent<Track::EffectList> (json, "locked_pre_effects", path)
                                    .value_or (Track::EffectList {});
        read.selectedIndex = decodeMemberIfPresent<int> (json, "selected_index", path).value_or (0);
    }
    catch (const DecodingError& inner)
    {
        // One line per failed read: none when a reader inside printed it.
        if (! inner.isReported())
            consoleLine (inner.describe());
        throw DecodingError::recordFailure (path, std::string (mismatchDescription), inner);
    }

    // Everything read: only now does the track change.
    track.identity = read.id;
    // The store key is not in the record and has to follow the id: render files the track's last
    // frame under it and compares it with the preview's target.
    track.storeKey = read.id;
    track.chains = std::move (read.modules);
    track.trackMixer = std::move (read.mixer);
    track.feedbackStage = std::move (read.feedback);
    track.autoPlayer = std::move (read.autoPlay);
    track.mod1Value = std::move (read.mod1);
    track.mod2Value = std::move (read.mod2);
    track.mod3Value = std::move (read.mod3);
    track.colour = read.colour;
    track.faderValue = std::move (read.fader);
    track.trackName = std::move (read.name);
    track.setOverrideRendering (read.overrideRendering);
    track.setOverrideAspectRatio (read.overrideAspectRatio);
    track.setOverrideRenderSize (read.overrideSize);
    track.setBackgroundRender (read.backgroundRender);
    // The switches go in before the locked lists. The list setters turn a switch on when their
    // list holds an item, and a switch assigned afterwards would undo that.
    track.preSwitch = std::move (read.preSwitch);
    track.postSwitch = std::move (read.postSwitch);
    track.setLockedEffects (std::move (read.lockedEffects));
    track.setLockedPreEffects (std::move (read.lockedPreEffects));
    // The index refers to the chains stored above, so it is set after them; finishSetup then runs
    // with all the read members in place.
    track.setSelectedIndex (read.selectedIndex);
    track.finishSetup();
}

} // namespace qv
