#pragma once

#include "audio/AudioClip.h"
#include "audio/ObservableSCA.h"
#include "audio/SampleFeed.h"
#include "platform/coding/EnumCoding.h"
#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/Published.h"
#include "platform/dispatch/Signal.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class AudioEngine;
class DSPProcessor;
class MainQueue;

// Which path feeds the analyser when the program runs without a host.
enum class AudioSource : int
{
    external = 0,  // an input device
    audioFile = 1, // the clip
};

template <>
struct JsonEnumCases<AudioSource>
{
    static constexpr std::string_view typeName = "AudioSource";
    static constexpr bool rawInteger = true;
    static constexpr std::array cases {
        EnumCase<AudioSource> { AudioSource::external, "external" },
        EnumCase<AudioSource> { AudioSource::audioFile, "audioFile" },
    };
};

// The standalone app's own audio path: plays one audio clip through the chosen output device, or
// listens to the chosen input device, and hands the analyser the first channel of what it plays or
// hears in blocks of bufferSize frames, as a host would hand over its input. It keeps the clip's
// progress and time stamp for the views and remembers the clip, the video clip, the source and the
// buffer size in the project. Inside a host (the analyser's isAuv3) it keeps its state but never
// opens a device. Main thread, except feedAnalyser (render queue). Held by std::shared_ptr.
class MediaPlayer final : public SampleFeed, public std::enable_shared_from_this<MediaPlayer>
{
public:
    static constexpr int defaultBufferSize = 512;
    // A buffer size outside these is brought inside them.
    static constexpr int minimumBufferSize = 16;
    static constexpr int maximumBufferSize = 16384;

    using DevicePointer = std::shared_ptr<ObservableAudioDevice>;

    // No device is touched until the player is connected outside a host.
    explicit MediaPlayer (MainQueue* mainQueue = nullptr);
    ~MediaPlayer() override;

    MediaPlayer (const MediaPlayer&) = delete;
    MediaPlayer& operator= (const MediaPlayer&) = delete;

    //==============================================================================
    const Published<std::shared_ptr<AudioClip>>& audioClip() const noexcept { return clip; }
    // The video clip's record, kept as read and written back; playback does not use it.
    const std::optional<Json>& videoClipRecord() const noexcept { return videoClip; }
    const Published<std::optional<AudioSource>>& audioSource() const noexcept { return source; }
    const Published<int>& bufferSize() const noexcept { return tapSize; }
    const Published<DevicePointer>& selectedInputDevice() const noexcept { return inputDevice; }
    const Published<DevicePointer>& selectedOutputDevice() const noexcept { return outputDevice; }
    // The played file's length in seconds, read from the file when its path is built.
    const Published<std::optional<double>>& currentTotalAudioTime() const noexcept { return totalTime; }
    const Published<float>& currentAudioProgress() const noexcept { return progress; }
    const Published<double>& currentSeekStart() const noexcept { return seekStart; }
    // "m:ss" of the elapsed time.
    const Published<std::string>& currentAudioTimestamp() const noexcept { return timestamp; }
    // The rate of the file being played; 44100 before one is.
    double sampleRate() const noexcept { return fileRate; }
    // The device lists; none until the player first needs them outside a host.
    ObservableSCA* deviceLists() const noexcept { return lists.get(); }

    // A change of the source rebuilds the audio path; the same source changes nothing.
    void setAudioSource (std::optional<AudioSource> newSource);
    // Any choice, the same device too, rebuilds the audio path; a chosen device is marked default.
    void setSelectedInputDevice (DevicePointer device);
    void setSelectedOutputDevice (DevicePointer device);
    // Kept within the bounds above; rebuilds the file path.
    void setBufferSize (int frames);
    void setGain (float gain);

    //==============================================================================
    // The analyser this player feeds (held weakly); null lets go.
    void attachAnalyser (const std::shared_ptr<DSPProcessor>& analyser);
    // The default input and output devices of the lists, outside a host.
    void selectDefaultDevices();

    // Builds the file path: the output device playing the clip's file, streamed, paused at its start.
    void setupFilePlayback();
    // Builds the input path: the input device listened to, not heard.
    void setupExternalInput();
    // Closes the device; the length and seek start go to 0, the analyser rests.
    void resetAudioEngine();

    // Plays the clip from the start of its range (building the file path first when needed).
    void playAudioClip();
    // Plays from the clip time, kept within the file.
    void seek (double seconds);
    void pause();
    bool isPlaying() const;

    // Makes a clip of an audio file already copied where it stays, and plays it.
    void useAudioFile (const std::filesystem::path& copiedFile);

    void startProgressTimer();
    void updateTimestamp();
    // "m:ss" of a time in seconds, whole seconds: 75.9 gives "1:15".
    static std::string timestampText (double seconds);
    // Where playback is in the clip, in seconds; 0 when nothing plays.
    double currentPlaybackTime() const;

    // Takes the clips, the source and the buffer size of another player (a project read from a file).
    void takeOver (const MediaPlayer& loaded);

    // Announces a change of the player (pause, a new clip).
    [[nodiscard]] Subscription subscribe (std::function<void()> slot) const;

    // Render queue.
    void feedAnalyser (DSPProcessor& analyser) override;

private:
    friend struct JsonCoder<MediaPlayer>;

    bool mayBuild() const;
    void ensureEngine();
    void audioPathChange();
    void stopProgressTimer();
    void setClip (std::shared_ptr<AudioClip> newClip) { clip = std::move (newClip); }

    MainQueue& mainQueue;
    std::weak_ptr<DSPProcessor> analyser;
    std::shared_ptr<AudioEngine> engine;
    // The engine as the render queue reads it at each tick: set once with engine, which keeps it
    // for the player's life, and a feeding tick holds the player.
    std::atomic<AudioEngine*> renderEngine { nullptr };
    std::unique_ptr<ObservableSCA> lists;

    Published<std::shared_ptr<AudioClip>> clip;
    std::optional<Json> videoClip;
    Published<std::optional<AudioSource>> source;
    Published<int> tapSize { defaultBufferSize };
    Published<DevicePointer> inputDevice;
    Published<DevicePointer> outputDevice;
    Published<std::optional<double>> totalTime;
    Published<float> progress { 0.0f };
    Published<double> seekStart { 0.0 };
    Published<std::string> timestamp { "00:00" };
    double fileRate = 44100.0;
    float gain = 1.0f;
    // The progress timer runs while this is the generation its posts carry.
    int timerGeneration = 0;
    bool timerRunning = false;
    mutable Signal<> changed;
};

// {"video_clip", "audio_clip", "audio_source" (0 or 1), "buffer_size"}, the first three written
// when present, all optional on reading; nothing else is read or written. A failure prints
// "Video Mediaplayer Decode Error <error>" and throws "Wrong type for VideoClip". Main thread.
template <>
struct JsonCoder<MediaPlayer>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for VideoClip";
    static constexpr std::string_view consoleTag = "Video Mediaplayer Decode Error";

    static Json encode (const MediaPlayer& player);
    // Into a fresh player.
    static void decodeInto (MediaPlayer& player, const Json& json, const CodingPath& path);
};

} // namespace qv
