#include "render/output/VideoRecorder.h"

#include "platform/Console.h"
#include "platform/coding/Uuid.h"
#include "platform/media/AudioRecordingWriter.h"
#include "platform/media/VideoRecordingWriter.h"
#include "project/ProjectFileManager.h"
#include "render/output/RecordingAudioWorker.h"

#include <cmath>
#include <cstring>
#include <system_error>

namespace qv {

namespace {

// The encoder's rate factor for each quality: smaller files at low, near lossless at high.
int constantRateFactor (RecordQuality quality)
{
    switch (quality)
    {
        case RecordQuality::low:  return 28;
        case RecordQuality::mid:  return 23;
        case RecordQuality::high: return 18;
    }
    return 23;
}

// Removes what a recording that failed or holds nothing left behind; a file already gone is fine.
void removeFiles (const std::filesystem::path& video, const std::optional<std::filesystem::path>& audio)
{
    std::error_code ignored;
    std::filesystem::remove (video, ignored);
    if (audio)
        std::filesystem::remove (*audio, ignored);
}

} // namespace

struct VideoRecorder::Session
{
    int width = 0;
    int height = 0;
    std::filesystem::path videoFile;
    std::optional<std::filesystem::path> audioFile;
    std::unique_ptr<VideoRecordingWriter> video;
    std::unique_ptr<RecordingAudioWorker> audio;
    // The frame turned top row first, as the encoder takes it. Render thread only; sized at start.
    std::vector<std::uint8_t> topFirst;
};

VideoRecorder::VideoRecorder() = default;

VideoRecorder::VideoRecorder (std::filesystem::path folder)
    : givenFolder (std::move (folder))
{
}

std::filesystem::path VideoRecorder::baseURL() const
{
    if (givenFolder.has_value())
        return *givenFolder;
    return ProjectFileManager::documentsRoot (false) / folderName (FolderKind::recordings);
}

VideoRecorder::~VideoRecorder()
{
    if (! isRecording())
        return;
    // Keeps what was recorded; only a failure has anything to say.
    const auto stopped = stopRecording();
    if (! stopped)
        consoleLine ("Recording: " + stopped.error());
}

Result<void, std::string> VideoRecorder::startRecording (int width, int height, int fps, RecordQuality newQuality,
                                                         double audioSampleRate)
{
    if (session.load() != nullptr)
        return failure ("A recording is already running.");
    if (width <= 0 || height <= 0)
        return failure ("The recording could not be started: a frame of " + std::to_string (width) + " x "
                        + std::to_string (height) + " has no pixels.");

    // The user's folder is looked up, and made, only now: a recorder that never records leaves
    // the user's documents as they were.
    std::filesystem::path base;
    if (givenFolder.has_value())
    {
        base = *givenFolder;
    }
    else
    {
        const auto folder = ProjectFileManager::urlForKind (FolderKind::recordings);
        if (! folder)
            return failure ("The recording could not be started: no recordings folder (" + folder.error() + ").");
        base = *folder;
    }

    auto next = std::make_shared<Session>();
    next->width = width;
    next->height = height;
    const auto name = "recording-" + Uuid::random().toString();
    next->videoFile = base / (name + ".mp4");

    auto opened = VideoRecordingWriter::open (next->videoFile, VideoFileSettings { width, height, fps, "libx264", constantRateFactor (newQuality) });
    if (! opened)
    {
        removeFiles (next->videoFile, std::nullopt);
        return failure ("The recording could not be started: " + opened.error().message);
    }
    next->video = std::move (opened).value();

    if (audioSampleRate > 0)
    {
        next->audioFile = base / (name + ".wav");
        auto audio = AudioRecordingWriter::open (*next->audioFile, static_cast<int> (std::lround (audioSampleRate)), 1);
        if (! audio)
        {
            next->video->finish();
            removeFiles (next->videoFile, next->audioFile);
            return failure ("The recording's audio could not be started: " + audio.error().message);
        }
        next->audio = std::make_unique<RecordingAudioWorker> (std::move (audio).value());
    }

    next->topFirst.resize (static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4);
    quality = newQuality;
    session.store (std::move (next));
    recording.store (true, std::memory_order_release);
    return {};
}

Result<RecordedClip, std::string> VideoRecorder::stopRecording()
{
    const auto current = session.exchange (nullptr);
    recording.store (false, std::memory_order_release);
    if (current == nullptr)
        return failure ("No recording is running.");

    const auto video = current->video->finish();
    const auto audio = current->audio != nullptr ? current->audio->finish() : MediaResult<void>();
    lastDropped.store (current->video->droppedFrames(), std::memory_order_relaxed);

    std::optional<std::string> problem;
    if (! video)
        problem = "The recording could not be finished: " + video.error().message;
    else if (current->video->writtenFrames() == 0)
        problem = "The recording holds no frames.";
    else if (! audio)
        problem = "The recording's audio could not be written: " + audio.error().message;

    if (problem)
    {
        removeFiles (current->videoFile, current->audioFile);
        return failure (std::move (*problem));
    }
    return RecordedClip { current->videoFile, current->audioFile };
}

bool VideoRecorder::isRecording() const noexcept
{
    return recording.load (std::memory_order_acquire);
}

void VideoRecorder::pushFrame (int width, int height, std::span<const std::uint8_t> rgbaBottomFirst)
{
    if (! isRecording())
        return;
    const auto current = session.load();
    if (current == nullptr || width != current->width || height != current->height
        || rgbaBottomFirst.size() != current->topFirst.size())
        return;

    // OpenGL reads the bottom row first; the encoder wants the top row first.
    const auto rowBytes = static_cast<std::size_t> (width) * 4;
    auto* out = current->topFirst.data();
    for (int row = 0; row < height; ++row)
        std::memcpy (out + static_cast<std::size_t> (row) * rowBytes,
                     rgbaBottomFirst.data() + static_cast<std::size_t> (height - 1 - row) * rowBytes, rowBytes);
    current->video->push (width, height, current->topFirst);
}

void VideoRecorder::appendAudio (std::span<const float> mono)
{
    if (! isRecording())
        return;
    if (const auto current = session.load(); current != nullptr && current->audio != nullptr)
        current->audio->append (mono);
}

std::uint64_t VideoRecorder::droppedFrames() const noexcept
{
    if (const auto current = session.load(); current != nullptr)
        return current->video->droppedFrames();
    return lastDropped.load (std::memory_order_relaxed);
}

std::uint64_t VideoRecorder::writtenFrames() const noexcept
{
    if (const auto current = session.load(); current != nullptr)
        return current->video->writtenFrames();
    return 0;
}

} // namespace qv
