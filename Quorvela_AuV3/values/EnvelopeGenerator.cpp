#include "values/EnvelopeGenerator.h"

#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace qv {

namespace {

// Stage times are fractions of this many seconds.
constexpr float stageScale = EnvelopeGenerator::maxMs / 1000.0f;
// Keeps the average style's stage times above zero.
constexpr float averageGuard = 0.0001f;
constexpr float targetExponent = 4.0f;
// The moving style's peak follows this share of the input...
constexpr float peakShare = 0.9f;
// ...and the threshold follows the peak at this rate, scaled by the fall speed.
constexpr float thresholdRate = 0.3f;
// The moving style's reference level drops to this, never to 0, so the target stays finite.
constexpr float referenceFloor = 0.001f;
// The average history holds (1 - fall speed) x windowScale entries, plus the slack.
constexpr float windowScale = 2000.0f;
constexpr std::int64_t windowSlack = 50;

// 0..1; not a number becomes 0.
float clampUnit (float value) noexcept
{
    if (! (value > 0.0f))
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

// -1..1; not a number counts as -1.
float clampDifference (float difference) noexcept
{
    if (! (difference > -1.0f))
        return -1.0f;
    return difference < 1.0f ? difference : 1.0f;
}

// Moves value by the fraction elapsed / stageTime of its gap to target. A stage shorter than
// the elapsed time (or of no length) lands on the target rather than passing beyond it, and a
// target that is not finite leaves the value where it is, so the state never stops being finite.
float approach (float value, float target, float elapsed, float stageTime) noexcept
{
    if (! std::isfinite (target))
        return value;

    const float fraction = stageTime > 0.0f ? elapsed / stageTime : 1.0f;
    if (! (fraction > 0.0f))
        return value;
    if (! (fraction < 1.0f))
        return target;

    const float moved = value + (target - value) * fraction;
    return std::isfinite (moved) ? moved : value;
}

// How many entries the average history may hold before its oldest goes: the window, computed in
// 32-bit floats and truncated, plus the slack. The entry of the current frame always stays.
std::size_t historyLimit (float fallSpeed) noexcept
{
    constexpr float bound = 1.0e9f;
    const float scaled = (1.0f - fallSpeed) * windowScale;
    const float bounded = scaled > bound ? bound : (scaled > -bound ? scaled : -bound);
    const auto window = static_cast<std::int64_t> (bounded);
    return static_cast<std::size_t> (std::max<std::int64_t> (window + windowSlack, 1));
}

std::string stageLabel (std::string_view prefix, float fraction)
{
    // Whole milliseconds; the bounds only matter for values far beyond any stage time.
    const float milliseconds = std::clamp (fraction * EnvelopeGenerator::maxMs, -1.0e18f, 1.0e18f);
    return std::string (prefix) + std::to_string (static_cast<long long> (milliseconds)) + " ms";
}

void requireFinite (float value, const char* what)
{
    if (! std::isfinite (value))
        throw std::invalid_argument (std::string (what) + " must be a finite number.");
}

} // namespace

std::string_view label (EnvelopeStyle style) noexcept
{
    for (const auto& each : envelopeStyles)
        if (each.style == style)
            return each.label;
    return {};
}

double EnvelopeGenerator::steadySeconds() noexcept
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

EnvelopeGenerator::EnvelopeGenerator (TimeSource timeSource)
    : clock (timeSource ? std::move (timeSource) : TimeSource (steadySeconds)),
      historyCapacity (historyLimit (fallValue))
{
    lastUpdateTime = clock();
    updateAttackText();
    updateReleaseText();
}

void EnvelopeGenerator::setTimeSource (TimeSource timeSource)
{
    clock = timeSource ? std::move (timeSource) : TimeSource (steadySeconds);
    lastUpdateTime = clock();
}

//==============================================================================
void EnvelopeGenerator::setAttack (float newAttack)
{
    requireFinite (newAttack, "Attack");
    attackTime.set (newAttack);
    updateAttackText();
    pushStageValues();
}

void EnvelopeGenerator::setRelease (float newRelease)
{
    requireFinite (newRelease, "Release");
    releaseTime.set (newRelease);
    updateReleaseText();
    pushStageValues();
}

void EnvelopeGenerator::setFallSpeed (float newFallSpeed)
{
    requireFinite (newFallSpeed, "Fall speed");
    fall.set (newFallSpeed);
    pushStageValues();
}

void EnvelopeGenerator::setEnvelopeStyle (EnvelopeStyle newStyle)
{
    renderStyle.store (newStyle, std::memory_order_relaxed);
    style.set (newStyle);
}

void EnvelopeGenerator::setTreshold (float newTreshold)
{
    const float value = clampUnit (newTreshold);
    mainTreshold = value;
    // The caller waits, so the follower outlives the block.
    renderQueue().sync ([this, value] { tresholdValue = value; });
}

void EnvelopeGenerator::updateAttackText()
{
    attackLabel.set (stageLabel ("Attack ", attackTime.get()));
}

void EnvelopeGenerator::updateReleaseText()
{
    releaseLabel.set (stageLabel ("Release ", releaseTime.get()));
}

void EnvelopeGenerator::pushStageValues()
{
    const float newAttack = attackTime.get();
    const float newRelease = releaseTime.get();
    const float newFall = fall.get();
    // The caller waits, so the follower outlives the block.
    renderQueue().sync ([this, newAttack, newRelease, newFall] {
        attackValue = newAttack;
        releaseValue = newRelease;
        fallValue = newFall;
        historyCapacity = historyLimit (newFall);
    });
}

void EnvelopeGenerator::resetOutput()
{
    mainOutput = 0.0f;
    renderQueue().async ([weak = weak_from_this()] {
        if (auto self = weak.lock())
        {
            self->raw = 0.0f;
            self->hasResettedTreshold = false;
            // The main side was just zeroed: the next frame must reach it even if unchanged.
            self->lastPublished.reset();
        }
    });
}

//==============================================================================
void EnvelopeGenerator::process (float input)
{
    process (input, clock());
}

void EnvelopeGenerator::process (float input, double now)
{
    const float x = clampUnit (input);
    const auto dt = static_cast<float> (now - lastUpdateTime);

    float output = x;
    switch (renderStyle.load (std::memory_order_relaxed))
    {
        case EnvelopeStyle::moving:  output = stepMoving (x, dt); break;
        case EnvelopeStyle::average: output = stepAverage (x, dt); break;
        case EnvelopeStyle::raw:     break;
    }

    lastUpdateTime = now;
    lastClampedInput = x;
    renderOutput = output;
    publishFrame ({ output, x, tresholdValue });
}

float EnvelopeGenerator::stepAverage (float x, float dt)
{
    // The mean and peak of the history are kept as it changes: a running sum, and the entries
    // that can still become the peak (each larger than every later one), so a frame costs the
    // same whatever the window.
    history.push_back (x);
    historySum += x;
    while (! peakCandidates.empty() && peakCandidates.back() < x)
        peakCandidates.pop_back();
    peakCandidates.push_back (x);
    // One entry out per frame at most: a shrunken window leaves the history at its length.
    if (history.size() > historyCapacity)
    {
        const float oldest = history.front();
        history.pop_front();
        historySum -= oldest;
        if (peakCandidates.front() == oldest)
            peakCandidates.pop_front();
    }

    const float peak = peakCandidates.front();
    const float mean = static_cast<float> (historySum / static_cast<double> (history.size()));

    // Not a number when peak equals mean; then neither stage moves.
    const float target = std::pow ((x - mean) / (peak - mean), targetExponent);

    if (raw <= target && raw < 1.0f)
        raw = approach (raw, target, dt, stageScale * (attackValue + averageGuard));
    else if (target < raw && raw > 0.0f)
        raw = approach (raw, target, dt, stageScale * averageGuard + releaseValue);

    tresholdValue = mean;
    return clampUnit (raw);
}

float EnvelopeGenerator::stepMoving (float x, float dt)
{
    if (! hasResettedTreshold)
    {
        tresholdValue = 1.0f;
        hasResettedTreshold = true;
    }
    if (fallValue != 0.0f)
        adaptThreshold (x, dt);

    float y = (x - tresholdValue) / (1.0f - tresholdValue);
    if (! (y >= 0.0f))
        y = 0.0f;
    y = std::min (y, 1.0f);

    maxInput = maxInput < y ? std::min (y, 1.0f) : referenceFloor;
    const float target = std::pow (y / maxInput, targetExponent);

    if (raw <= target && raw < 1.0f)
        raw = approach (raw, target, dt, stageScale * attackValue);
    else if (target < raw && raw > 0.0f)
        raw = approach (raw, target, dt, stageScale * releaseValue);

    return clampUnit (raw);
}

void EnvelopeGenerator::adaptThreshold (float x, float dt)
{
    const float peakInput = peakShare * x;
    const float rate = fallValue * dt * thresholdRate;

    if (lastPeak < peakInput)
        lastPeak = peakInput;
    else
        lastPeak += rate * clampDifference (peakInput - lastPeak);

    tresholdValue = std::clamp (tresholdValue + rate * clampDifference (lastPeak - tresholdValue), 0.0f, 1.0f);
}

void EnvelopeGenerator::publishFrame (const Frame& frame)
{
    if (lastPublished == frame)
        return;
    lastPublished = frame;

    MainQueue::shared().post ([weak = weak_from_this(), frame] {
        if (auto self = weak.lock())
        {
            self->mainOutput = frame.output;
            self->mainInput = frame.input;
            self->mainTreshold = frame.treshold;
        }
    });
}

//==============================================================================
Json JsonCoder<EnvelopeGenerator>::encode (const EnvelopeGenerator& envelope)
{
    Json object = Json::object();
    object["attack"] = encodeFinite (envelope.attack().get(), EnvelopeGenerator::defaultAttack, "attack");
    object["release"] = encodeFinite (envelope.release().get(), EnvelopeGenerator::defaultRelease, "release");
    object["fall_speed"] = encodeFinite (envelope.fallSpeed().get(), EnvelopeGenerator::defaultFallSpeed, "fall_speed");
    object["treshold"] = encodeFinite (envelope.treshold(), EnvelopeGenerator::defaultTreshold, "treshold");
    return object;
}

void JsonCoder<EnvelopeGenerator>::decodeInto (EnvelopeGenerator& envelope, const Json& json, const CodingPath& path)
{
    decodeGuarded<JsonCoder<EnvelopeGenerator>> (path, [&] {
        const float attack = decodeMember<float> (json, "attack", path);
        const float release = decodeMember<float> (json, "release", path);
        const float treshold = decodeMember<float> (json, "treshold", path);
        const float fallSpeed = decodeMember<float> (json, "fall_speed", path);

        envelope.setAttack (attack);
        envelope.setRelease (release);
        // The render threshold does not take the saved one: it restarts with the first frame.
        envelope.setMainTreshold (treshold);
        envelope.setFallSpeed (fallSpeed);
    });
}

} // namespace qv
