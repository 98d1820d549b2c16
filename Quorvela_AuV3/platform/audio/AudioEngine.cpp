/*
 * Plays an audio file or listens to an input through JUCE's device manager, and copies the first
 * channel into a FIFO for one consumer. The message thread opens the device, sets up the source
 * and its flag, and only then registers the callback; stopDevice takes the callback away before it
 * touches the source. The audio thread learns from two atomic flags whether to listen, play or
 * stay silent. The consumer drains the FIFO into a sliding window and is handed that window only
 * when new samples have come in.
 */
#include "platform/audio/AudioEngine.h"

#include "platform/audio/NullAudioDevices.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace qv {

namespace {

// Room for about 1.4 seconds at 48000 Hz. AbstractFifo keeps one slot free, so at most 65535
// samples wait.
constexpr int tapCapacity = 1 << 16;
constexpr int readAheadSamples = 1 << 15;

} // namespace

// Holds all the state the three threads share. Flags, tap size and rate cross as atomics and
// samples through the FIFO, which allows one writer and one reader; window and fresh belong to the
// consumer alone.
struct AudioEngine::Path final : public juce::AudioIODeviceCallback, private juce::AudioIODeviceType::Listener
{
    Path()
    {
        // The system's types (made on this first look), then the null devices, always there.
        manager.getAvailableDeviceTypes();
        manager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (NullAudioDevices::createType()));
        for (auto* type : manager.getAvailableDeviceTypes())
            type->addListener (this);
        readAhead.startThread();
    }

    ~Path() override
    {
        // Listeners go first, so no device change reaches an object being torn down. The source is
        // detached next, while the read-ahead thread that serves it still exists, and the thread
        // is stopped last.
        for (auto* type : manager.getAvailableDeviceTypes())
            type->removeListener (this);
        stopDevice();
        readAhead.stopThread (2000);
    }

    void audioDeviceListChanged() override
    {
        // Works on a copy, because a listener may add or remove listeners while it runs, which
        // would invalidate the loop. One removed during the round is still called in that round.
        const auto listeners = devicesListeners;
        for (const auto& [number, listener] : listeners)
            listener();
    }

    //==============================================================================
    // Audio thread.
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        // Kept in an atomic so that drainTap can pass the rate on without asking the device from
        // the consumer's thread.
        runningRate.store (device->getCurrentSampleRate());
        transport.prepareToPlay (device->getCurrentBufferSizeSamples(), device->getCurrentSampleRate());
    }

    void audioDeviceStopped() override { transport.releaseResources(); }

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int inputCount, float* const* outputs, int outputCount,
                                           int frames, const juce::AudioIODeviceCallbackContext&) override
    {
        // The buffers may hold old data, and the paths below can return without filling them,
        // which must sound as silence.
        for (int channel = 0; channel < outputCount; ++channel)
            if (outputs[channel] != nullptr)
                juce::FloatVectorOperations::clear (outputs[channel], frames);

        // Relaxed order is enough, since no other data is published through this flag.
        if (listening.load (std::memory_order_relaxed))
        {
            if (inputCount > 0 && inputs[0] != nullptr)
                push (inputs[0], frames);
            return;
        }
        // Pairs with the release store in startFilePlayback: once the flag is seen, the
        // transport's source is fully set up.
        if (outputCount == 0 || ! hasFile.load (std::memory_order_acquire))
            return;
        // Borrows the device's own channels, so the transport writes straight into the output
        // without a copy.
        juce::AudioBuffer<float> buffer (const_cast<float* const*> (outputs), outputCount, frames);
        transport.getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
        // Taken after the transport has applied its gain, so the consumer sees the samples as
        // played: at gain 0 the tap carries silence.
        push (outputs[0], frames);
    }

    void push (const float* samples, int frames)
    {
        // The free space can wrap round the end of the array, hence two blocks. When the FIFO is
        // nearly full they add up to less than frames and the remaining samples are dropped, so
        // the audio thread never waits for the consumer. The write is committed when scope ends,
        // after both copies.
        const auto scope = tap.write (frames);
        if (scope.blockSize1 > 0)
            std::copy_n (samples, scope.blockSize1, tapSamples.data() + scope.startIndex1);
        if (scope.blockSize2 > 0)
            std::copy_n (samples + scope.blockSize1, scope.blockSize2, tapSamples.data() + scope.startIndex2);
    }

    //==============================================================================
    // Message thread.
    void stopDevice()
    {
        // Must come first: once it returns the audio thread no longer calls in, and the flags and
        // source below can change.
        manager.removeAudioCallback (this);
        manager.closeAudioDevice();
        hasFile.store (false, std::memory_order_release);
        listening.store (false);
        transport.stop();
        // The transport holds only a plain pointer to fileSource, so it has to let go before the
        // source is destroyed.
        transport.setSource (nullptr);
        fileSource.reset();
        fileRate = 0.0;
    }

    std::string open (const AudioDeviceInfo& device, bool forInput)
    {
        // The type is chosen before the setup is read, because device names belong to the current
        // type and switching can change the setup.
        manager.setCurrentAudioDeviceType (device.typeName, true);
        auto setup = manager.getAudioDeviceSetup();
        // The unused direction gets an empty name, which tells JUCE to open no device for it.
        setup.outputDeviceName = forInput ? juce::String() : juce::String (device.name);
        setup.inputDeviceName = forInput ? juce::String (device.name) : juce::String();
        setup.useDefaultInputChannels = forInput;
        setup.useDefaultOutputChannels = ! forInput;
        setup.inputChannels.clear();
        setup.outputChannels.clear();
        if (forInput)
            setup.inputChannels.setBit (0);
        else
            setup.outputChannels.setRange (0, 2, true);
        const auto error = manager.setAudioDeviceSetup (setup, true);
        if (error.isNotEmpty())
            return error.toStdString();
        // A setup can be accepted without a device being open, so an empty error text alone does
        // not prove success.
        if (manager.getCurrentAudioDevice() == nullptr)
            return "the device \"" + device.name + "\" did not open";
        return {};
    }

    juce::AudioDeviceManager manager;
    juce::TimeSliceThread readAhead { "qv.audio.readahead" };
    juce::AudioTransportSource transport;
    std::unique_ptr<juce::AudioFormatReaderSource> fileSource;
    double fileRate = 0.0;
    std::atomic<bool> hasFile { false };
    std::atomic<bool> listening { false };
    std::vector<std::pair<int, std::function<void()>>> devicesListeners;
    int lastListener = 0;

    juce::AbstractFifo tap { tapCapacity };
    std::vector<float> tapSamples = std::vector<float> (tapCapacity);
    std::atomic<int> tapSize { 512 };
    std::atomic<double> runningRate { 0.0 };
    // Consumer side.
    std::vector<float> window;
    bool fresh = false;
};

AudioEngine::AudioEngine() : path (std::make_unique<Path>()) {}

AudioEngine::~AudioEngine() = default;

std::vector<AudioDeviceInfo> AudioEngine::devices()
{
    std::vector<AudioDeviceInfo> list;
    for (auto* type : path->manager.getAvailableDeviceTypes())
    {
        // JUCE requires a scan before the names or default indexes of a type are asked for.
        type->scanForDevices();
        const auto outputs = type->getDeviceNames (false);
        const auto inputs = type->getDeviceNames (true);
        const auto defaultOutput = type->getDefaultDeviceIndex (false);
        const auto defaultInput = type->getDefaultDeviceIndex (true);
        const auto typeName = type->getTypeName().toStdString();
        const auto nulls = typeName == NullAudioDevices::typeName ? NullAudioDevices::list() : std::vector<NullAudioDevices::Device> {};

        // Finds the entry for a name within this type or adds it, so a device listed for both
        // output and input becomes one entry. The reference holds only until the next entry is
        // added, as the vector may move.
        const auto entry = [&] (const juce::String& name) -> AudioDeviceInfo& {
            for (auto& each : list)
                if (each.typeName == typeName && each.name == name.toStdString())
                    return each;
            AudioDeviceInfo info;
            info.typeName = typeName;
            info.name = name.toStdString();
            return list.emplace_back (std::move (info));
        };
        for (int index = 0; index < outputs.size(); ++index)
        {
            auto& info = entry (outputs[index]);
            info.outputChannels = 2;
            info.isDefaultOutput = index == defaultOutput;
        }
        for (int index = 0; index < inputs.size(); ++index)
        {
            auto& info = entry (inputs[index]);
            info.inputChannels = 1;
            info.isDefaultInput = index == defaultInput;
        }
        // The null devices say what they have; the others only that they have some.
        for (auto& info : list)
            for (const auto& device : nulls)
                if (info.typeName == typeName && info.name == device.name)
                {
                    info.inputChannels = device.inputChannels;
                    info.outputChannels = device.outputChannels;
                    info.sampleRates = { 44100.0, 48000.0, 96000.0 };
                    info.sampleRate = 48000.0;
                }
    }

    // The system's own default comes before the null devices' when there is one.
    const auto preferReal = [&list] (bool AudioDeviceInfo::*flag) {
        // Leaves at most one default per direction. If an ALSA device and a null device are both
        // marked, real is true and the null one loses its mark; if only null devices are marked,
        // the first keeps it. The member pointer lets one function serve both flags.
        const bool real = std::any_of (list.begin(), list.end(), [flag] (const AudioDeviceInfo& info) {
            return info.*flag && info.typeName != NullAudioDevices::typeName;
        });
        bool taken = false;
        for (auto& info : list)
        {
            const bool eligible = info.*flag && (! real || info.typeName != NullAudioDevices::typeName);
            info.*flag = eligible && ! taken;
            taken = taken || info.*flag;
        }
    };
    preferReal (&AudioDeviceInfo::isDefaultInput);
    preferReal (&AudioDeviceInfo::isDefaultOutput);
    return list;
}

int AudioEngine::addDevicesListener (std::function<void()> listener)
{
    // Numbers only go up and are not reused, so an old number cannot remove a later listener.
    path->devicesListeners.emplace_back (++path->lastListener, std::move (listener));
    return path->lastListener;
}

void AudioEngine::removeDevicesListener (int number)
{
    std::erase_if (path->devicesListeners, [number] (const auto& entry) { return entry.first == number; });
}

void AudioEngine::reset()
{
    path->stopDevice();
}

std::string AudioEngine::startFilePlayback (const AudioDeviceInfo& output, std::unique_ptr<AudioFileReader> file)
{
    // The old playback ends even if the new one then fails, so an error leaves the engine stopped.
    path->stopDevice();
    if (file == nullptr)
        return "no file to play";
    if (auto error = path->open (output, false); ! error.empty())
        return error;

    path->fileRate = file->sampleRate();
    // The true makes the source own the reader, which is why the reader is released from its
    // unique_ptr here. The file object is left without one and is destroyed when this method
    // returns.
    path->fileSource = std::make_unique<juce::AudioFormatReaderSource> (file->releaseJuceReader().release(), true);
    // Given the file's rate, the transport resamples to the device: a 44100 Hz file keeps its
    // pitch on a 48000 Hz device.
    path->transport.setSource (path->fileSource.get(), readAheadSamples, &path->readAhead, path->fileRate, 2);
    // Set once the source is in place and before the callback is added, so the first block already
    // finds the file. The transport has not been started, so playback begins paused.
    path->hasFile.store (true, std::memory_order_release);
    path->manager.addAudioCallback (path.get());
    return {};
}

std::string AudioEngine::startInput (const AudioDeviceInfo& input)
{
    path->stopDevice();
    if (auto error = path->open (input, true); ! error.empty())
        return error;
    // Set before the callback is added, so the first block is already taken as input.
    path->listening.store (true);
    path->manager.addAudioCallback (path.get());
    return {};
}

bool AudioEngine::isRunning() const
{
    auto* device = path->manager.getCurrentAudioDevice();
    return device != nullptr && device->isPlaying();
}

double AudioEngine::deviceRate() const
{
    auto* device = path->manager.getCurrentAudioDevice();
    return device != nullptr ? device->getCurrentSampleRate() : 0.0;
}

void AudioEngine::playFrom (double seconds)
{
    if (! path->hasFile.load())
        return;
    // The position is set before the start, so nothing from the old place is played first.
    path->transport.setPosition (std::clamp (seconds, 0.0, path->transport.getLengthInSeconds()));
    path->transport.start();
}

void AudioEngine::pause()
{
    path->transport.stop();
}

bool AudioEngine::isPlaying() const
{
    return path->transport.isPlaying();
}

double AudioEngine::position() const
{
    return path->hasFile.load() ? path->transport.getCurrentPosition() : 0.0;
}

double AudioEngine::length() const
{
    return path->hasFile.load() ? path->transport.getLengthInSeconds() : 0.0;
}

void AudioEngine::setGain (float gain)
{
    path->transport.setGain (std::clamp (gain, 0.0f, 1.0f));
}

void AudioEngine::setTapSize (int frames)
{
    // At most 16384 frames, a quarter of the FIFO, so a whole block fits in it with room for what
    // arrives between two drains.
    path->tapSize.store (std::clamp (frames, 16, tapCapacity / 4));
}

bool AudioEngine::drainTap (FunctionRef<void (std::span<const float>, double)> receiver)
{
    auto& window = path->window;
    const auto size = static_cast<std::size_t> (path->tapSize.load());
    // Read once, so samples that arrive during this call wait for the next one.
    const auto ready = path->tap.getNumReady();
    if (ready > 0)
    {
        // The samples are copied while scope lives; when it ends the slots go back to the audio
        // thread and may be overwritten.
        const auto scope = path->tap.read (ready);
        window.insert (window.end(), path->tapSamples.begin() + scope.startIndex1,
                       path->tapSamples.begin() + scope.startIndex1 + scope.blockSize1);
        window.insert (window.end(), path->tapSamples.begin() + scope.startIndex2,
                       path->tapSamples.begin() + scope.startIndex2 + scope.blockSize2);
        // Keeps the newest samples: with a tap size of 512 and 700 in the window, the first 188
        // go. What stays is carried over, so successive blocks can overlap.
        if (window.size() > size)
            window.erase (window.begin(), window.end() - static_cast<std::ptrdiff_t> (size));
        path->fresh = true;
    }
    // While the window is still filling, fresh stays true, so the samples already gathered are not
    // forgotten.
    if (! path->fresh || window.size() < size)
        return false;
    path->fresh = false;
    receiver (window, path->runningRate.load());
    return true;
}

} // namespace qv
