#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/Published.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// How the envelope follower turns its input into an output. The raw values are fixed; the
// style itself is not saved.
enum class EnvelopeStyle : int
{
    moving = 0,  // gates the input against a threshold that follows its decaying peak
    average = 1, // compares the input with the mean and peak of a long history
    raw = 2      // passes the input through
};

// One row of the style table: the style, its raw value and the label its picker shows.
// A compile-time constant; read from any thread.
struct EnvelopeStyleInfo
{
    EnvelopeStyle style;
    int rawValue;
    std::string_view label;
};

// Every style in picker order.
inline constexpr std::array<EnvelopeStyleInfo, 3> envelopeStyles { {
    { EnvelopeStyle::moving, 0, "Peak" },
    { EnvelopeStyle::average, 1, "Average" },
    { EnvelopeStyle::raw, 2, "Raw" },
} };

std::string_view label (EnvelopeStyle style) noexcept;

// Turns the level of one audio band into a smooth control value between 0 and 1, once per
// analyser frame. Published settings and the main-side copies belong to the main thread; the
// render copies and the envelope state are written only on the render queue. Held by std::shared_ptr.
class EnvelopeGenerator : public std::enable_shared_from_this<EnvelopeGenerator>
{
public:
    // Seconds on a monotonic scale; only differences between two readings are used.
    using TimeSource = std::function<double()>;

    // The longest stage time in milliseconds: attack and release are fractions of it.
    static constexpr float maxMs = 600.0f;

    // The settings a new follower starts from.
    static constexpr float defaultAttack = 0.0f;
    static constexpr float defaultRelease = 0.8f;
    static constexpr float defaultFallSpeed = 0.1f;
    static constexpr float defaultTreshold = 1.0f;

    // A follower with every default, timed by the given clock (the steady clock when empty).
    explicit EnvelopeGenerator (TimeSource timeSource = {});

    // The clock of a follower given none: the steady clock, in seconds. Any thread.
    static double steadySeconds() noexcept;

    EnvelopeGenerator (const EnvelopeGenerator&) = delete;
    EnvelopeGenerator& operator= (const EnvelopeGenerator&) = delete;

    //==============================================================================
    // Main thread.

    // Attack time as a fraction of the stage scale.
    const Published<float>& attack() const noexcept { return attackTime; }
    // Release time as a fraction of the stage scale.
    const Published<float>& release() const noexcept { return releaseTime; }
    // Fall speed of the moving style's threshold; also shortens the average style's history.
    const Published<float>& fallSpeed() const noexcept { return fall; }
    const Published<EnvelopeStyle>& envelopeStyle() const noexcept { return style; }
    // "Attack <whole ms> ms".
    const Published<std::string>& attackText() const noexcept { return attackLabel; }
    // "Release <whole ms> ms".
    const Published<std::string>& releaseText() const noexcept { return releaseLabel; }

    // The three stage setters update their label and wait for the render copies to follow, so
    // they never run from the render queue. A value that is not finite throws std::invalid_argument.
    void setAttack (float newAttack);
    void setRelease (float newRelease);
    void setFallSpeed (float newFallSpeed);
    // Takes effect at the next frame.
    void setEnvelopeStyle (EnvelopeStyle newStyle);
    // The threshold as the threshold editor sets it, clamped to 0..1 (not a number gives 0); the
    // render copy takes it before this returns, so it never runs from the render queue.
    void setTreshold (float newTreshold);

    // The last clamped input, the last render threshold and the last output, as the main queue
    // last received them.
    float inputValue() const noexcept { return mainInput; }
    float treshold() const noexcept { return mainTreshold; }
    float envelopeOutput() const noexcept { return mainOutput; }

    // Back to output 0 and an unreset moving threshold; the average history survives.
    void resetOutput();

    // Times the follower by another clock (the steady clock when empty), measuring the next
    // frame from now on that clock. Before the follower runs on the render queue.
    void setTimeSource (TimeSource timeSource);

    //==============================================================================
    // Render queue.

    // The per-frame step with the band's level; the result lands in envelopeRenderOutput and,
    // after the main queue has run, in envelopeOutput.
    void process (float input);
    // The same step at a reading of the follower's clock that the caller has taken: an analyser
    // reads the clock once per tick for all its bands.
    void process (float input, double now);

    // The output of the last frame, 0..1; the project reads it as its audio level.
    float envelopeRenderOutput() const noexcept { return renderOutput; }
    // The envelope state; unclamped but always finite.
    float rawValue() const noexcept { return raw; }
    float lastInput() const noexcept { return lastClampedInput; }
    float renderTreshold() const noexcept { return tresholdValue; }
    // The average style's history of inputs, oldest first.
    const std::deque<float>& longTermBuffer() const noexcept { return history; }

private:
    friend struct JsonCoder<EnvelopeGenerator>;

    struct Frame
    {
        float output;
        float input;
        float treshold;
        bool operator== (const Frame&) const = default;
    };

    void pushStageValues();
    void updateAttackText();
    void updateReleaseText();
    void setMainTreshold (float value) noexcept { mainTreshold = value; }

    float stepAverage (float x, float dt);
    float stepMoving (float x, float dt);
    void adaptThreshold (float x, float dt);
    void publishFrame (const Frame& frame);

    TimeSource clock;

    // Main thread.
    Published<float> attackTime { defaultAttack };
    Published<float> releaseTime { defaultRelease };
    Published<float> fall { defaultFallSpeed };
    Published<EnvelopeStyle> style { EnvelopeStyle::average };
    Published<std::string> attackLabel;
    Published<std::string> releaseLabel;
    float mainInput = 0.0f;
    float mainTreshold = defaultTreshold;
    float mainOutput = 0.0f;

    // Written on the main thread, read by the render pass at each frame.
    std::atomic<EnvelopeStyle> renderStyle { EnvelopeStyle::average };

    // Render queue.
    float raw = 0.0f;
    float lastClampedInput = 0.0f;
    float renderOutput = 0.0f;
    float attackValue = 0.0f;
    float releaseValue = 0.8f;
    float fallValue = 0.1f;
    // How many entries the average history may hold at fallValue; set with it.
    std::size_t historyCapacity = 0;
    float tresholdValue = 0.0f;
    float maxInput = 0.0f;
    float lastPeak = 0.0f;
    std::deque<float> history;
    // The history's sum, and its entries that are larger than every later one (the first is the
    // peak).
    double historySum = 0.0;
    std::deque<float> peakCandidates;
    double lastUpdateTime = 0.0;
    bool hasResettedTreshold = false;
    // What the main side was last sent, so unchanged frames post nothing.
    std::optional<Frame> lastPublished;
};

// {"attack", "release", "fall_speed", "treshold"}; decoding needs all four and applies the stage
// values through their setters, so it never runs on the render queue.
// Stateless; the main thread decodes.
template <>
struct JsonCoder<EnvelopeGenerator>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for EnvelopeGenerator";

    static Json encode (const EnvelopeGenerator& envelope);
    static void decodeInto (EnvelopeGenerator& envelope, const Json& json, const CodingPath& path);
};

} // namespace qv
