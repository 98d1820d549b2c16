/*
 * Runs one recording at a time, from opening its files to handing back the finished clip. Starting
 * builds a whole session and then publishes it through an atomic shared pointer; the frame and
 * audio calls each load that pointer and pass their data to the session's writers. Stopping takes
 * the pointer out first, so that later calls find nothing, then finishes the files and keeps them
 * only when nothing failed and at least one frame was written.
 */
#include "render/output/VideoRecorder.h"

#include "platform/Console.h"
#include "platform/coding/Uuid.h"
#include "platform/media/AudioRecordingWriter.h"
#include "platform/media/VideoRecordingWriter.h"
#include "project/ProjectFileManager.h"
#include "render/output/RecordingAudioWorker.h"

#include <cmath>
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
    // Reached only by a value outside the enumeration, which then counts as mid.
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

// What one recording owns. Once published, audioFile and audio are either both set or both empty,
// and the size stays as it was at the start.
struct VideoRecorder::Session
{
    int width = 0;
    int height = 0;
    std::filesystem::path videoFile;
    std::optional<std::filesystem::path> audioFile;
    std::unique_ptr<VideoRecordingWriter> video;
    std::unique_ptr<RecordingAudioWorker> audio;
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

    // Built out of sight of the other threads and published only at the end, so a failure on the
    // way leaves the recorder as it was.
    auto next = std::make_shared<Session>();
    next->width = width;
    next->height = height;
    // Both files share this stem, and the fresh UUID keeps them apart from earlier recordings in
    // the same folder.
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
        // Rounded, because a plain cast would cut the fraction off: 44099.6 gives 44100, not
        // 44099. The 1 is the channel count, matching the mono samples of appendAudio.
        auto audio = AudioRecordingWriter::open (*next->audioFile, static_cast<int> (std::lround (audioSampleRate)), 1);
        if (! audio)
        {
            // The video writer is already open, so it is finished before its file is removed. Its
            // result does not matter for a file that goes away.
            next->video->finish();
            removeFiles (next->videoFile, next->audioFile);
            return failure ("The recording's audio could not be started: " + audio.error().message);
        }
        next->audio = std::make_unique<RecordingAudioWorker> (std::move (audio).value());
    }

    quality = newQuality;
    session.store (std::move (next));
    // Set after the session, with release order: a thread that sees true through isRecording also
    // sees the session stored before it.
    recording.store (true, std::memory_order_release);
    return {};
}

Result<RecordedClip, std::string> VideoRecorder::stopRecording()
{
    // The exchange empties the pointer in one step, so of two stops only one gets the session and
    // the other reports that nothing is running.
    const auto current = session.exchange (nullptr);
    recording.store (false, std::memory_order_release);
    if (current == nullptr)
        return failure ("No recording is running.");

    const auto video = current->video->finish();
    // Finished even when the video failed, so both writers are done before any file is removed.
    const auto audio = current->audio != nullptr ? current->audio->finish() : MediaResult<void>();
    // Kept because the session goes away; droppedFrames answers from this number once there is
    // none.
    lastDropped.store (current->video->droppedFrames(), std::memory_order_relaxed);

    std::optional<std::string> problem;
    // The order decides which message is given: a video error hides an audio error, and so does a
    // clip without frames.
    if (! video)
        problem = "The recording could not be finished: " + video.error().message;
    else if (current->video->writtenFrames() == 0)
        problem = "The recording holds no frames.";
    else if (! audio)
        problem = "The recording's audio could not be written: " + audio.error().message;

    if (problem)
    {
        // One failed file costs both: a good video is removed as well when its audio could not be
        // written.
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
    // The flag and the session are read separately, so a stop in between leaves null here. The
    // size must match exactly: a 1280 x 720 frame is ignored by a 1920 x 1080 recording.
    if (current == nullptr || width != current->width || height != current->height)
        return;

    // Handed over as read back, bottom row first: the one copy on this thread is the writer's into
    // its queue, and the encoder turns the rows over as it converts them.
    current->video->push (width, height, rgbaBottomFirst, RowOrder::bottomFirst);
}

void VideoRecorder::repeatFrame() noexcept
{
    if (const auto current = session.load(); current != nullptr)
        current->video->repeatLast();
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
    // Live while a session is there; otherwise the number the last stop kept, or 0 before the
    // first.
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
