/*
 * Connects the host's set-up calls, parameter tree and render cycles to one kernel. The
 * constructor makes the buses, setupParameterTree ties the tree to the kernel, and
 * allocateRenderResources prepares the pull buffer and process helper that rendering needs. A
 * render cycle then pulls input, copies its first channel to the tap and lets the helper process
 * input into output. deliverHostAudio empties the tap away from the audio thread, so the tap is
 * the link between rendering and the buffer delegate.
 */
#include "plugin/Quorvela_AuV3AudioUnit.h"

#include <cstdio>

namespace qv {

Quorvela_AuV3AudioUnit::Quorvela_AuV3AudioUnit (const AudioComponentDescription& description)
    : AUAudioUnit (description)
{
    if (description != ownDescription)
        throw AUError (osStatusErrorDomain, AudioUnitStatus::failedInitialization,
                       "The component description does not name the Quorvela effect");
    setupAudioBuses();
}

void Quorvela_AuV3AudioUnit::setupAudioBuses()
{
    const AudioFormat format { 44100.0, 2 };

    outputBus = std::make_shared<AUAudioUnitBus> (format);
    outputBus->setMaximumChannelCount (2);
    inputBus.init (format, 2);

    inputBusArray = AUAudioUnitBusArray (AUAudioUnitBusType::input, { inputBus.bus() });
    outputBusArray = AUAudioUnitBusArray (AUAudioUnitBusType::output, { outputBus });
    // A pair of input and output channel counts: two in, two out.
    channelCapabilitiesArray = { 2, 2 };
}

void Quorvela_AuV3AudioUnit::setupParameterTree (std::shared_ptr<AUParameterTree> parameterTree)
{
    tree = std::move (parameterTree);
    // The copy must come before the callbacks: once the provider is installed, it answers from the
    // kernel, which does not hold the tree's values yet.
    for (const auto* parameter : tree->parameters())
        dspKernel.setParameter (parameter->address(), parameter->value());
    setupParameterCallbacks();
}

void Quorvela_AuV3AudioUnit::setupParameterCallbacks()
{
    tree->setImplementorValueObserver ([this] (const AUParameter& parameter, AUValue value)
    {
        dspKernel.setParameter (parameter.address(), value);
    });
    tree->setImplementorValueProvider ([this] (const AUParameter& parameter)
    {
        return dspKernel.getParameter (parameter.address());
    });
    tree->setImplementorStringFromValueCallback ([] (const AUParameter& parameter, const AUValue* value)
    {
        char text[32];
        // The format keeps no decimals, so 62.7 becomes "63"; a null value means the parameter's
        // current one.
        std::snprintf (text, sizeof (text), "%.f", static_cast<double> (value != nullptr ? *value : parameter.value()));
        return std::string (text);
    });
}

void Quorvela_AuV3AudioUnit::setBufferDelegate (std::weak_ptr<AudioBufferDataDelegate> delegate)
{
    const std::lock_guard lock (delegateMutex);
    bufferDelegate = std::move (delegate);
}

std::optional<AUError> Quorvela_AuV3AudioUnit::allocateRenderResources()
{
    const auto inputChannels = inputBusArray[0].format().channelCount;
    const auto outputChannels = outputBusArray[0].format().channelCount;
    // Checked before anything is allocated, so a mismatch leaves the pull buffer and helper of an
    // earlier allocation as they were.
    if (inputChannels != outputChannels)
    {
        setRenderResourcesAllocated (false);
        return AUError (osStatusErrorDomain, AudioUnitStatus::failedInitialization,
                        "The input has " + std::to_string (inputChannels) + " channels but the output has "
                            + std::to_string (outputChannels));
    }

    inputBus.allocateRenderResources (maximumFramesToRender());
    dspKernel.setMusicalContextBlock (musicalContextBlock());
    dspKernel.setSampleRate (outputBus->format().sampleRate);
    processHelper = std::make_unique<AUProcessHelper<Quorvela_AuV3DSPKernel>> (dspKernel, inputChannels, inputChannels);
    return AUAudioUnit::allocateRenderResources();
}

void Quorvela_AuV3AudioUnit::deallocateRenderResources()
{
    // The pull buffer and the process helper stay until the next allocation replaces them.
    AUAudioUnit::deallocateRenderResources();
}

AUInternalRenderBlock Quorvela_AuV3AudioUnit::internalRenderBlock()
{
    // The block reads the helper on each call, so one taken before an allocation also works after
    // it. It captures this and must not be called once the unit is gone.
    return [this] (AudioUnitRenderActionFlags& actionFlags, const AudioTimeStamp& timestamp, AUAudioFrameCount frameCount,
                   std::int64_t outputBusNumber, AudioBufferList& outputData, const AURenderEvent* events,
                   const AURenderPullInputBlock* pullInputBlock)
    {
        return render (actionFlags, timestamp, frameCount, outputBusNumber, outputData, events, pullInputBlock);
    };
}

OSStatus Quorvela_AuV3AudioUnit::render (AudioUnitRenderActionFlags& actionFlags, const AudioTimeStamp& timestamp,
                                         AUAudioFrameCount frameCount, std::int64_t, AudioBufferList& outputData,
                                         const AURenderEvent* realtimeEventListHead,
                                         const AURenderPullInputBlock* pullInputBlock) noexcept
{
    // The kernel's limit can change without a new allocation, hence the second check against the
    // pull buffer below: with a buffer of 512 frames and a limit raised to 1024, a cycle of 1024
    // passes here but ends as uninitialized.
    if (frameCount > dspKernel.maximumFramesToRender())
        return AudioUnitStatus::tooManyFramesToProcess;
    if (pullInputBlock == nullptr)
        return AudioUnitStatus::noConnection;
    // Rendering before the first allocation has no pull buffer to work with.
    if (processHelper == nullptr || frameCount > inputBus.maxFrames())
        return AudioUnitStatus::uninitialized;

    if (const auto status = inputBus.pullInput (actionFlags, timestamp, frameCount, 0, *pullInputBlock);
        status != AudioUnitStatus::noErr)
        return status;

    auto& inputData = inputBus.mutableAudioBufferList();
    if (inputData.numberBuffers > 0 && inputData.buffers[0].data != nullptr)
    {
        const auto& first = inputData.buffers[0];
        // Taken before processing, since in-place rendering may write over these samples. The byte
        // size is turned into a sample count: 2048 bytes are 512 floats.
        tap.push ({ static_cast<const float*> (first.data), first.dataByteSize / sizeof (float) });
    }

    // No output buffers from the host: render in place, in the input buffers.
    if (outputData.numberBuffers > 0 && outputData.buffers[0].data == nullptr)
        for (std::uint32_t index = 0; index < outputData.numberBuffers && index < inputData.numberBuffers; ++index)
            outputData.buffers[index].data = inputData.buffers[index].data;

    processHelper->processWithEvents (inputData, outputData, timestamp, frameCount, realtimeEventListHead);
    return AudioUnitStatus::noErr;
}

std::size_t Quorvela_AuV3AudioUnit::deliverHostAudio()
{
    std::shared_ptr<AudioBufferDataDelegate> delegate;
    {
        // The lock covers only the copy of the pointer. The strong reference then keeps the
        // delegate alive while the tap drains, and the delegate can call setBufferDelegate without
        // blocking on itself.
        const std::lock_guard lock (delegateMutex);
        delegate = bufferDelegate.lock();
    }

    return tap.drain ([&delegate] (std::span<const float> samples)
    {
        // Without a delegate the samples are still drained and dropped, so one set later does not
        // receive old audio.
        if (delegate != nullptr)
            delegate->didReceiveAudioBufferData (std::as_bytes (samples));
    });
}

} // namespace qv
