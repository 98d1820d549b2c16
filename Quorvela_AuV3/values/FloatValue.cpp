#include "values/FloatValue.h"

#include "platform/Hashing.h"
#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/Debouncer.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "values/EchoChannels.h"
#include "values/GlobalTime.h"
#include "values/HashedFloat.h"
#include "values/LFOSlave.h"
#include "values/ManualModSources.h"
#include "values/ModulationContext.h"
#include "values/Sequencer.h"
#include "values/ValuePool.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qv {

namespace {

// How long didChange stays true after the last control set.
constexpr std::chrono::milliseconds didChangeHold { 50 };

// A smoothed manual value below this is taken as exactly 0, so the smoothing comes to rest.
constexpr float smoothingFloor = 0.001f;

using detail::finiteOrZero;

struct FloatValueCoding
{
    static constexpr std::string_view mismatchDescription = "Wrong type for FloatValue";
    static constexpr std::string_view consoleTag = "Errror";
};

} // namespace

FloatValue::MainSide::MainSide (float initial)
    : identity (Uuid::random()),
      fallback (initial),
      display (std::make_shared<FloatValueRenderer> (initial))
{
}

FloatValue::FloatValue (float initial)
    : input (finiteOrZero (initial)),
      rendered (finiteOrZero (initial)),
      // The stage's slot follows the value's own when the value is made in the pool too.
      scaleStage (MinMaxValue::make()),
      mainSide (std::make_unique<MainSide> (finiteOrZero (initial)))
{
}

std::shared_ptr<FloatValue> FloatValue::make (float initial)
{
    return makePooled<FloatValue> (initial);
}

//==============================================================================
// Main thread.

void FloatValue::setMap (std::optional<ParameterSourceData> newMap)
{
    mainSide->mapping = std::move (newMap);
    renderQueue().async ([weak = weak_from_this(), newRoute = routeOf (mainSide->mapping)]
    {
        if (const auto self = weak.lock())
        {
            self->route = newRoute;
            self->refreshStep();
        }
    });
    createModulatorIfNeeded();
    announce();
}

void FloatValue::setLfo (std::shared_ptr<LFOSlave> newLfo)
{
    mainSide->oscillator = std::move (newLfo);
    renderQueue().async ([weak = weak_from_this(), lfo = mainSide->oscillator]
    {
        if (const auto self = weak.lock())
            self->threadLfo = lfo;
    });
    announce();
}

void FloatValue::setSequencer (std::shared_ptr<Sequencer> newSequencer)
{
    mainSide->stepSequencer = std::move (newSequencer);
    renderQueue().async ([weak = weak_from_this(), sequencer = mainSide->stepSequencer]
    {
        if (const auto self = weak.lock())
            self->threadSequencer = sequencer;
    });
    announce();
}

bool FloatValue::needsModulator (ParameterSource source) const noexcept
{
    if (! mainSide->mapping.has_value() || mainSide->mapping->source != source)
        return false;
    return source == ParameterSource::lfo ? mainSide->oscillator == nullptr : mainSide->stepSequencer == nullptr;
}

void FloatValue::createModulatorIfNeeded()
{
    if (needsModulator (ParameterSource::lfo))
        setLfo (std::make_shared<LFOSlave> (LFOType::sine));
    else if (needsModulator (ParameterSource::sequencer))
        setSequencer (std::make_shared<Sequencer>());
}

void FloatValue::setIsfScaling (ISFParamScale newScaling)
{
    if (std::isfinite (newScaling.min) && std::isfinite (newScaling.max))
        inputRange.store (newScaling, std::memory_order_relaxed);
}

void FloatValue::setManualSmoothing (float newSmoothing)
{
    if (! std::isfinite (newSmoothing))
        return;
    const float factor = std::clamp (newSmoothing, 0.0f, 1.0f);
    renderQueue().sync ([this, factor]
    {
        // Smoothing that starts eases on from the manual value as it stands: from 0, a fader
        // at 1 would drop and climb back over the next frames (0.6, 0.84, ...) whatever was set.
        if (smoothing.load (std::memory_order_relaxed) == 0.0f && factor > 0.0f)
            smoothValue = inputValue();
        smoothing.store (factor, std::memory_order_relaxed);
        refreshStep();
    });
}

void FloatValue::setValueFromControl (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    // Synchronous, so the next frame never sees a half-applied set and a set never overlaps one.
    renderQueue().sync ([this, newValue] { applyInputValue (newValue); });

    if (! mainSide->changing)
    {
        mainSide->changing = true;
        announce();
    }

    Debouncer::shared().debounce (mainSide->identity.toString(), didChangeHold, [weak = weak_from_this()]
    {
        if (const auto self = weak.lock(); self != nullptr && self->mainSide->changing)
        {
            self->mainSide->changing = false;
            self->announce();
        }
    });
}

void FloatValue::resetToDefault()
{
    setValueFromControl (mainSide->fallback.value_or (inputValue()));
}

Subscription FloatValue::subscribe (std::function<void()> slot) const
{
    return mainSide->changed.connect (std::move (slot));
}

std::size_t FloatValue::hashValue() const noexcept
{
    const float current = inputValue();
    auto seed = std::hash<Uuid>() (mainSide->identity);
    seed = combineHash (seed, std::hash<float>() (current == 0.0f ? 0.0f : current));
    return combineHash (seed, scaleStage->hashValue());
}

bool FloatValue::operator== (const FloatValue& other) const noexcept
{
    return mainSide->identity == other.mainSide->identity && sameHashedFloat (inputValue(), other.inputValue())
           && *scaleStage == *other.scaleStage;
}

//==============================================================================
// Render queue.

float FloatValue::sourceValue (const TrackModulation* track, const ProjectModulation* project)
{
    switch (step)
    {
        case FrameStep::manual:         return inputValue();
        case FrameStep::mapped:         return mappedSourceValue (track, project);
        case FrameStep::smoothed:
        case FrameStep::smoothedMapped: break;
    }
    return smoothedManualValue();
}

// Out of line: few values smooth their manual value, and its display hand-off would make every
// value's step save and restore registers for it.
[[gnu::noinline]] float FloatValue::smoothedStep()
{
    const float raw = smoothedManualValue();
    return route.mapped ? applyScale (raw) : raw;
}

void FloatValue::refreshStep() noexcept
{
    const bool smoothed = smoothing.load (std::memory_order_relaxed) > 0.0f;
    if (route.mapped)
        step = smoothed ? FrameStep::smoothedMapped : FrameStep::mapped;
    else
        step = smoothed ? FrameStep::smoothed : FrameStep::manual;
}

float FloatValue::otherSourceValue (const TrackModulation* track, const ProjectModulation* project)
{
    // Only the clocked sources ask the project for its clock.
    const auto clock = [project]() -> const GlobalTime* { return project != nullptr ? &project->clock() : nullptr; };
    switch (route.source)
    {
        case ParameterSource::time:             return project != nullptr ? project->clock().time() : 0.0f;
        case ParameterSource::lfo:              return threadLfo != nullptr ? threadLfo->frameValue (clock()) : 0.0f;
        case ParameterSource::sequencer:        return threadSequencer != nullptr ? threadSequencer->frameValue (clock()) : 0.0f;
        case ParameterSource::color:            return project != nullptr ? project->modSources().color().renderedValue() : 0.0f;
        case ParameterSource::quorvelaListener: return EchoChannels::shared().value (route.channel).value_or (0.0f);
        case ParameterSource::global:           return project != nullptr ? globalMacroValue (*project, route.channel) : 0.0f;
        case ParameterSource::mod1:             return track != nullptr ? track->mod1().renderedValue() : detail::modWithoutTrack;
        case ParameterSource::mod2:             return track != nullptr ? track->mod2().renderedValue() : detail::modWithoutTrack;
        case ParameterSource::mod3:             return track != nullptr ? track->mod3().renderedValue() : detail::modWithoutTrack;
        // Read inline by the frame step.
        case ParameterSource::fader:
        case ParameterSource::audioLow:
        case ParameterSource::audioHigh:
        // A mapping never keeps the legacy names; like the host source they follow the manual value.
        case ParameterSource::audioUnit:
        case ParameterSource::global1:
        case ParameterSource::global2:
        case ParameterSource::global3:
        case ParameterSource::global4:
        case ParameterSource::global5:
        case ParameterSource::global6:
        case ParameterSource::global7:
        case ParameterSource::global8:          break;
    }
    return inputValue();
}

float FloatValue::globalMacroValue (const ProjectModulation& project, std::int64_t channel) const noexcept
{
    // A channel beyond the project's macros (a shorter list from a file) reads macro 0.
    const auto& globals = project.modSources().globals();
    if (globals.empty())
        return 0.0f;
    const bool inRange = channel >= 0 && static_cast<std::size_t> (channel) < globals.size();
    return globals[inRange ? static_cast<std::size_t> (channel) : 0]->renderedValue();
}

float FloatValue::smoothedManualValue()
{
    const float factor = smoothing.load (std::memory_order_relaxed);
    float next = smoothValue + (inputValue() - smoothValue) * (1.0f - factor);
    if (next < smoothingFloor)
        next = 0.0f;
    smoothValue = next;

    if (next != manual.load (std::memory_order_relaxed))
    {
        // The display follows a frame or so later, only while the smoothed value moves.
        manual.store (next, std::memory_order_relaxed);
        showRenderedValue();
    }
    return next;
}

void FloatValue::applyInputValue (float newValue)
{
    // Nothing non-finite may reach the frame or the file; the value keeps what it had.
    if (! std::isfinite (newValue))
        return;
    if (step == FrameStep::manual)
        rendered.store (newValue, std::memory_order_relaxed);
    input.store (newValue, std::memory_order_relaxed);
    manual.store (newValue, std::memory_order_relaxed);

    MainQueue::shared().post ([weak = weak_from_this(), shown = renderedValue()]
    {
        if (const auto self = weak.lock())
            self->mainSide->display->value.setIfChanged (shown);
    });
}

// Kept out of the flattened frame step: only smoothing values that move post, and the post's
// machinery would otherwise make every value's step save and restore registers for it.
[[gnu::noinline]] void FloatValue::showRenderedValue()
{
    MainQueue::shared().post ([weak = weak_from_this()]
    {
        if (const auto self = weak.lock())
            self->mainSide->display->value.setIfChanged (self->renderedValue());
    });
}

FloatValue::Route FloatValue::routeOf (const std::optional<ParameterSourceData>& mapping) noexcept
{
    if (! mapping.has_value())
        return {};
    return { true, mapping->source, mapping->channel };
}

} // namespace qv

//==============================================================================
namespace qv {

Json JsonCoder<ISFParamScale>::encode (const ISFParamScale& scaling)
{
    Json object = Json::object();
    const ISFParamScale defaults;
    object["min"] = encodeFinite (scaling.min, defaults.min, "min");
    object["max"] = encodeFinite (scaling.max, defaults.max, "max");
    return object;
}

ISFParamScale JsonCoder<ISFParamScale>::decode (const Json& json, const CodingPath& path)
{
    return { decodeMember<float> (json, "min", path), decodeMember<float> (json, "max", path) };
}

Json JsonCoder<FloatValue>::encode (const FloatValue& value)
{
    // Read in the render queue's order, after any set still on its way.
    const float input = renderQueue().sync ([&value] { return value.inputValue(); });

    Json object = Json::object();
    object["id"] = toJson (value.mainSide->identity);
    if (value.mainSide->mapping.has_value())
        object["map"] = toJson (*value.mainSide->mapping);
    object["scale"] = toJson (*value.scaleStage);
    if (value.mainSide->oscillator != nullptr)
        object["lfo"] = toJson (*value.mainSide->oscillator);
    // A value that is not finite is never stored, but a file must never hold one either: the
    // field's default stands in for it.
    object["input_value"] = toJson (std::isfinite (input) ? input : value.mainSide->fallback.value_or (0.0f));
    if (value.mainSide->stepSequencer != nullptr)
        object["sequencer"] = toJson (*value.mainSide->stepSequencer);
    object["isf_scaling"] = toJson (value.isfScaling());
    if (value.mainSide->fallback.has_value())
        object["default_value"] = toJson (*value.mainSide->fallback);
    return object;
}

namespace {

// The mapping of a stored value: a bare source string from older files, else a mapping object.
// Anything unreadable leaves the value unmapped.
std::optional<ParameterSourceData> decodeMapping (const Json& object, const CodingPath& path)
{
    try
    {
        if (auto source = decodeMemberIfPresent<ParameterSource> (object, "map", path))
            return ParameterSourceData (*source, 0);
        return std::nullopt;
    }
    catch (const DecodingError&)
    {
    }

    try
    {
        return decodeMemberIfPresent<ParameterSourceData> (object, "map", path);
    }
    catch (const DecodingError&)
    {
        return std::nullopt;
    }
}

} // namespace

void JsonCoder<FloatValue>::decodeInto (FloatValue& value, const Json& json, const CodingPath& path)
{
    // Anything but an object is the caller's error, passed on as it is.
    const auto& members = requireObject (json, path);

    decodeGuarded<FloatValueCoding> (path, [&] {
        if (auto id = decodeMemberIfPresent<Uuid> (json, "id", path))
            value.mainSide->identity = *id;
        const float input = decodeMemberIfPresent<float> (json, "input_value", path).value_or (0.0f);
        value.mainSide->oscillator = decodeMemberIfPresent<std::shared_ptr<LFOSlave>> (json, "lfo", path).value_or (nullptr);
        value.mainSide->stepSequencer = decodeMemberIfPresent<std::shared_ptr<Sequencer>> (json, "sequencer", path).value_or (nullptr);
        value.mainSide->mapping = decodeMapping (json, path);

        // Nobody else holds the value yet: the render copies are written directly.
        if (value.needsModulator (ParameterSource::lfo))
            value.mainSide->oscillator = std::make_shared<LFOSlave> (LFOType::sine);
        else if (value.needsModulator (ParameterSource::sequencer))
            value.mainSide->stepSequencer = std::make_shared<Sequencer>();
        value.route = FloatValue::routeOf (value.mainSide->mapping);
        value.refreshStep();
        value.threadLfo = value.mainSide->oscillator;
        value.threadSequencer = value.mainSide->stepSequencer;

        const auto* scale = detail::findMember (members, "scale");
        if (scale == nullptr)
            throw DecodingError::keyNotFound (path, "scale");
        JsonCoder<MinMaxValue>::decodeInto (*value.scaleStage, *scale, path.child ("scale"));

        value.inputRange.store (decodeMemberIfPresent<ISFParamScale> (json, "isf_scaling", path).value_or (ISFParamScale {}),
                                std::memory_order_relaxed);
        value.mainSide->fallback = decodeMemberIfPresent<float> (json, "default_value", path).value_or (input);

        value.input.store (input, std::memory_order_relaxed);
        value.rendered.store (0.0f, std::memory_order_relaxed);
        value.manual.store (0.0f, std::memory_order_relaxed);
        value.smoothValue = 0.0f;
        value.mainSide->display->value.set (input);
    });
}

} // namespace qv
