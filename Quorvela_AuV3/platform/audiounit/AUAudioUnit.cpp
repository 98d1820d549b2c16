/*
 * Implements what a unit shares whatever its processing: the check on bus formats, the flag for
 * render resources, and saving and restoring values through the tree that a subclass supplies.
 * State is keyed by parameter identifier, so it does not depend on addresses or tree order.
 */
#include "platform/audiounit/AUAudioUnit.h"

#include <algorithm>
#include <cmath>

namespace qv {

void AUAudioUnitBus::setFormat (const AudioFormat& newFormat)
{
    // Thrown before the assignment, so a refused format leaves the previous one in place.
    if (newFormat.channelCount == 0 || newFormat.channelCount > maxChannels)
        throw AUError (osStatusErrorDomain, AudioUnitStatus::failedInitialization,
                       "The bus takes 1 to " + std::to_string (maxChannels) + " channels, not "
                           + std::to_string (newFormat.channelCount));
    busFormat = newFormat;
}

AUAudioUnit::AUAudioUnit (AudioComponentDescription componentDescription)
    : unitDescription (componentDescription)
{
}

std::optional<AUError> AUAudioUnit::allocateRenderResources()
{
    setRenderResourcesAllocated (true);
    return std::nullopt;
}

void AUAudioUnit::deallocateRenderResources()
{
    setRenderResourcesAllocated (false);
}

std::map<std::string, AUValue> AUAudioUnit::fullState() const
{
    std::map<std::string, AUValue> state;
    if (const auto* tree = parameterTree())
        for (const auto* parameter : tree->parameters())
            state[parameter->identifier()] = parameter->value();
    return state;
}

void AUAudioUnit::setFullState (const std::map<std::string, AUValue>& state)
{
    const auto* tree = parameterTree();
    if (tree == nullptr)
        return;

    for (auto* parameter : tree->parameters())
    {
        const auto found = state.find (parameter->identifier());
        // A parameter missing from the state keeps its value. The finite test has to precede the
        // clamp, because std::clamp would let NaN through.
        if (found == state.end() || ! std::isfinite (found->second))
            continue;
        parameter->restoreValue (std::clamp (found->second, parameter->minValue(), parameter->maxValue()));
    }

    if (allValuesObserver)
        allValuesObserver();
}

} // namespace qv
