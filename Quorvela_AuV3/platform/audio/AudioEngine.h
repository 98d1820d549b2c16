#pragma once

#include "platform/FunctionRef.h"
#include "platform/audio/AudioFileReader.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qv {

// One audio device as the media player's lists show it.
struct AudioDeviceInfo
{
    // The device system ("ALSA", "JACK", "Null") and the device's name in it.
    std::string typeName;
    std::string name;
    // The channels it offers; a device that is listed for input or output offers at least one.
    int inputChannels = 0;
    int outputChannels = 0;
    bool isDefaultInput = false;
    bool isDefaultOutput = false;
    double sampleRate = 0.0;
    std::vector<double> sampleRates;

    bool operator== (const AudioDeviceInfo&) const = default;
};

// The media player's own audio path over JUCE's AudioDeviceManager, with the system's device
// types and the null devices: either one output device playing a file streamed from disk (a
// read-ahead thread keeps a few seconds decoded, never the whole file) or one input device
// listened to without being heard. Either way the first channel of what it plays or hears goes
// into a lock-free tap, which one consumer thread drains in blocks of the tap size. Message
// thread, except drainTap (the consumer) and the device callback (JUCE's audio thread, which
// neither allocates nor locks).
class AudioEngine
{
public:
    AudioEngine();
    ~AudioEngine();

    AudioEngine (const AudioEngine&) = delete;
    AudioEngine& operator= (const AudioEngine&) = delete;

    // Every device of every system, scanned afresh, inputs and outputs in one list.
    std::vector<AudioDeviceInfo> devices();
    // Tells the listener on the message thread whenever a device system's list changes (plugged in
    // or out), until it is removed by the number this returns.
    int addDevicesListener (std::function<void()> listener);
    void removeDevicesListener (int number);

    // Stops and closes the device; the file and the tap's waiting samples go.
    void reset();

    // Opens the output device and plays the file through it from the start, paused. The file's
    // own reader is streamed from. An empty text, or why it did not open.
    std::string startFilePlayback (const AudioDeviceInfo& output, std::unique_ptr<AudioFileReader> file);
    // Opens the input device and listens to its first channel; the output stays silent.
    std::string startInput (const AudioDeviceInfo& input);

    bool isRunning() const;
    // The rate the open device runs at; 0 when none is open.
    double deviceRate() const;

    // File playback: starts at the time in seconds (clamped to the file), pauses, and where it is.
    void playFrom (double seconds);
    void pause();
    bool isPlaying() const;
    double position() const;
    // The length of the file being played, in seconds; 0 without one.
    double length() const;
    // Playback gain, 0 to 1.
    void setGain (float gain);

    // Frames the tap hands over in one block.
    void setTapSize (int frames);
    // Consumer: the newest complete block of tap-size frames, when new samples arrived since the
    // last call, with the rate they were played or recorded at. Older samples are skipped.
    bool drainTap (FunctionRef<void (std::span<const float> block, double rate)> receiver);

private:
    struct Path;
    std::unique_ptr<Path> path;
};

} // namespace qv
