#pragma once

#include "platform/coding/EnumCoding.h"
#include "platform/dispatch/Signal.h"
#include "values/ModulationContext.h"
#include "values/TimeMultiplier.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace qv {

// The owner of an automatic player (a track, a list of clips, a list of texts): it advances to
// its next item when asked. Called on the main thread.
class AutoPlayDelegate
{
public:
    virtual ~AutoPlayDelegate() = default;
    virtual void autoPlayNext() = 0;
};

// Switches its owner to the next item by itself: each time the track's fader falls to zero, or
// each time a musical length of the beat-locked clock has passed. The mode and the delegate
// belong to the main thread; the render thread ticks the player once per frame and works on
// its own copies, which reach it through the render queue. The advance itself runs on the main
// thread. Always held by std::shared_ptr (use create).
class AutoPlayer final : public std::enable_shared_from_this<AutoPlayer>
{
public:
    enum class Playback
    {
        none,
        fader,
        thirtyTwoBars,
        sixteenBars,
        eightBars,
        fourBars,
        twoBars,
        oneBar,
        oneTwo,
        oneFourth,
        oneEight,
        oneSixteen,
    };

    // One mode: its case name (the JSON form), the label of the autoplay control and the
    // multiplier a timed mode runs at.
    struct PlaybackCase
    {
        Playback playback;
        std::string_view rawValue;
        std::string_view label;
        std::optional<TimeMultiplier> multiplier;
    };

    static constexpr std::array<PlaybackCase, 12> playbackCases { {
        { Playback::none,          "none",          "No autoplay", std::nullopt },
        { Playback::fader,         "fader",         "Fader",       std::nullopt },
        { Playback::thirtyTwoBars, "thirtyTwoBars", "32 Bars",     TimeMultiplier::x2 },
        { Playback::sixteenBars,   "sixteenBars",   "16 Bars",     TimeMultiplier::x4 },
        { Playback::eightBars,     "eightBars",     "8 Bars",      TimeMultiplier::x8 },
        { Playback::fourBars,      "fourBars",      "4 Bars",      TimeMultiplier::x16 },
        { Playback::twoBars,       "twoBars",       "2 Bars",      TimeMultiplier::x32 },
        { Playback::oneBar,        "oneBar",        "1 Bar",       TimeMultiplier::x64 },
        { Playback::oneTwo,        "oneTwo",        "1/2",         TimeMultiplier::x128 },
        { Playback::oneFourth,     "oneFourth",     "1/4",         TimeMultiplier::x256 },
        { Playback::oneEight,      "oneEight",      "1/8",         TimeMultiplier::x512 },
        { Playback::oneSixteen,    "oneSixteen",    "1/16",        TimeMultiplier::x1024 },
    } };

    static std::string_view label (Playback playback);
    static std::optional<TimeMultiplier> multiplierOf (Playback playback);

    // A player that behaves as "none" until the main thread has applied the requested mode and
    // the render queue has taken it over.
    static std::shared_ptr<AutoPlayer> create (Playback playback = Playback::none,
                                               std::weak_ptr<AutoPlayDelegate> delegate = {});

    // Use create; public only for std::make_shared.
    AutoPlayer() = default;
    AutoPlayer (const AutoPlayer&) = delete;
    AutoPlayer& operator= (const AutoPlayer&) = delete;

    //==============================================================================
    // Main thread.
    Playback playback() const noexcept { return mode; }
    // Takes effect on the render thread once the render queue has run the hand-over.
    void setPlayback (Playback newPlayback);
    // Hears every assignment of the mode, also of the mode already set.
    [[nodiscard]] Subscription subscribe (std::function<void()> slot) const { return changed.connect (std::move (slot)); }

    void setDelegate (std::weak_ptr<AutoPlayDelegate> newDelegate) { owner = std::move (newDelegate); }

    //==============================================================================
    // Render thread.
    // A timed mode is on: the renderers call timeTick only then.
    bool isTimeActive() const noexcept { return timeActive; }
    Playback threadedPlayback() const noexcept { return renderMode; }
    std::optional<TimeMultiplier> multiplier() const noexcept { return renderMultiplier; }
    int currentStep() const noexcept { return step; }

    // Each frame with the track being rendered: in the fader mode, one advance per fall of the
    // fader to exactly 0.
    void faderTick (const TrackModulation& track);

    // Each frame, after faderTick, with the clock's continuous time while a timed mode is on:
    // one advance each time the eighth-of-a-period step falls back to 0.
    void timeTick (float continousTime);

private:
    friend struct JsonCoder<AutoPlayer>;

    // The render side's copy of a mode.
    void applyRenderMode (Playback newPlayback) noexcept;
    // Asks the delegate, on the main thread, to advance; a delegate gone by then is skipped.
    void advanceOwner();

    Playback mode = Playback::none;
    std::weak_ptr<AutoPlayDelegate> owner;
    mutable Signal<> changed;

    bool timeActive = false;
    Playback renderMode = Playback::none;
    std::optional<TimeMultiplier> renderMultiplier;
    bool hasToggledAutoplay = false;
    int step = 0;
};

} // namespace qv

template <>
struct qv::JsonEnumCases<qv::AutoPlayer::Playback>
{
    static constexpr std::string_view typeName = "Playback";
    static constexpr auto cases = [] {
        std::array<EnumCase<AutoPlayer::Playback>, AutoPlayer::playbackCases.size()> rows {};
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = { AutoPlayer::playbackCases[i].playback, AutoPlayer::playbackCases[i].rawValue };
        return rows;
    }();
};

// "playback" (the mode's name) and "multiplier" (the mode's multiplier, or null). Decoding
// never fails on either key: an absent or unreadable mode is "none". The delegate is not
// stored; the owner sets itself after decoding.
template <>
struct qv::JsonCoder<qv::AutoPlayer>
{
    static Json encode (const AutoPlayer& player);
    static void decodeInto (AutoPlayer& player, const Json& json, const CodingPath& path);
};
