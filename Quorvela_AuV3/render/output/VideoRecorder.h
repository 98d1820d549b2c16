#pragma once

#include "platform/Result.h"
#include "render/loop/RecordQuality.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace qv {

class AudioRecordingWriter;
class VideoRecordingWriter;

// One recorded clip: the video file of the composite and, when audio arrived, a WAV file of the
// same span beside it.
struct RecordedClip
{
    std::filesystem::path video;
    std::optional<std::filesystem::path> audio;
};

// The recorder of the main renderer's output. Made with the renderer's global state and kept for
// its life; the first recording makes the "recordings" folder. While recording, the render thread hands
// it each composite through the frame read-back (pushFrame never waits for the encoder) and the
// message thread hands it the host audio (appendAudio); workers write both files.
class VideoRecorder
{
public:
    // Records into the recordings folder of the user's folder tree, made when a recording starts.
    VideoRecorder();
    // Records into the given folder instead (tests).
    explicit VideoRecorder (std::filesystem::path folder);
    ~VideoRecorder();

    VideoRecorder (const VideoRecorder&) = delete;
    VideoRecorder& operator= (const VideoRecorder&) = delete;

    // The folder recordings go to, resolved from the environment now; nothing is made.
    std::filesystem::path baseURL() const;
    RecordQuality configuredQuality() const noexcept { return quality; }

    // Main thread: opens "recording-<UUID>.mp4" (and ".wav" when audioSampleRate > 0) in the
    // folder for frames of width × height at fps. The error text when a file cannot be opened
    // or a recording already runs.
    Result<void, std::string> startRecording (int width, int height, int fps, RecordQuality quality,
                                              double audioSampleRate);

    // Main thread: finishes both files and gives the clip, or the error text. A clip with no
    // frame written is an error, and its files are removed.
    Result<RecordedClip, std::string> stopRecording();

    // Any thread.
    bool isRecording() const noexcept;

    // Render thread: one composite frame, width × height RGBA, rows bottom first as read back
    // from OpenGL. Frames of another size than the recording's, or while not recording, are
    // ignored; a full queue drops the frame (counted).
    void pushFrame (int width, int height, std::span<const std::uint8_t> rgbaBottomFirst);
    // Render thread: this tick shows the frame pushed before once more, without a copy.
    void repeatFrame() noexcept;

    // Message thread: host audio, one channel, at the sample rate given to startRecording.
    void appendAudio (std::span<const float> mono);

    std::uint64_t droppedFrames() const noexcept;
    // Frames the current recording has written so far; 0 while not recording. Any thread.
    std::uint64_t writtenFrames() const noexcept;

private:
    struct Session;

    // The folder given at construction; none for the user's recordings folder.
    std::optional<std::filesystem::path> givenFolder;
    RecordQuality quality = RecordQuality::mid;
    // Swapped on the main thread, read by the render thread: a push that holds the session keeps
    // it alive while stopRecording finishes it, and its late frame is then refused.
    std::atomic<std::shared_ptr<Session>> session;
    std::atomic<bool> recording { false };
    std::atomic<std::uint64_t> lastDropped { 0 };
};

} // namespace qv
