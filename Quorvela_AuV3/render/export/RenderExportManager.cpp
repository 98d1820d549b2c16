/*
 * Moves media work off the main thread and brings the results back: setup and exportComposition
 * queue blocks on the worker, which post through onMain to touch the published state. Both share
 * one serial worker, so a setup queued behind an export waits for it to end. Counters captured
 * when the work is queued tell later whether it has been overtaken or cancelled.
 */
#include "render/export/RenderExportManager.h"

#include "platform/Console.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/media/MovieExport.h"
#include "project/ProjectFileManager.h"

#include <system_error>

namespace qv {

RenderExportManager::RenderExportManager (MainQueue* mainQueue)
    : main (mainQueue != nullptr ? *mainQueue : MainQueue::shared())
{
}

RenderExportManager::~RenderExportManager()
{
    // Lets a running export end early: the worker, destroyed first among the members, waits for
    // its current block, which could otherwise last for the whole movie.
    cancel();
}

void RenderExportManager::onMain (std::function<void()> block)
{
    // The block carries only a weak pointer, so waiting in the queue does not keep alive from
    // expiring. Once the manager is gone the lock fails and the block, with its captured this, is
    // skipped. The check covers the whole block only if the manager is destroyed on the main
    // thread.
    main.post ([weak = std::weak_ptr<bool> (alive), block = std::move (block)]
    {
        if (weak.lock())
            block();
    });
}

void RenderExportManager::setup (std::optional<std::filesystem::path> recording,
                                 std::optional<std::filesystem::path> audio)
{
    recordingFile = std::move (recording);
    audioFile = std::move (audio);
    // Two quick setups get 1 and 2; when the first result arrives setupCount is already 2, so that
    // result is dropped.
    const auto request = ++setupCount;

    worker.async ([this, request, recording = recordingFile, audio = audioFile]
    {
        std::shared_ptr<const CompositionWrapper> made;
        if (recording)
            if (auto composition = CompositionWrapper::make (*recording, audio))
                made = std::make_shared<const CompositionWrapper> (std::move (*composition));

        onMain ([this, request, made]
        {
            // A later setup's files win over this one's.
            if (request != setupCount)
                return;
            builtComposition = made;
            item.set (made);
            changed.emit();
        });
    });
}

void RenderExportManager::exportComposition (Completion completion)
{
    if (builtComposition == nullptr)
        return;
    exportProgress.set (0.0f);
    // Composition and generation are captured now, so a later setup does not change this export,
    // and a cancel made before the worker reaches it still counts.
    worker.async ([this, source = builtComposition, generation = cancelGeneration.load(),
                   completion = std::move (completion)]() mutable
    {
        exportOnWorker (std::move (source), generation, std::move (completion));
    });
}

void RenderExportManager::cancel()
{
    cancelGeneration.fetch_add (1);
}

void RenderExportManager::exportOnWorker (std::shared_ptr<const CompositionWrapper> source, std::uint64_t generation,
                                          Completion completion)
{
    // An export begun at generation 4 is cancelled once the counter reads 5; one begun after that
    // captures 5 and runs.
    const auto isCancelled = [this, generation] { return cancelGeneration.load() != generation; };
    const auto fail = [this, &completion, &isCancelled] (const std::string& reason)
    {
        consoleLine ((isCancelled() ? "cancelled " : "failed ") + reason);
        onMain ([completion = std::move (completion)]
        {
            if (completion)
                completion (false);
        });
    };

    const auto folder = ProjectFileManager::urlForKind (FolderKind::recordings);
    if (! folder)
        return fail (folder.error());

    const std::string name = "export-" + Uuid::random().toString() + ".m4v";
    const auto movie = *folder / name;
    // In the same folder as the final name, so that the rename stays within one file system.
    const auto partial = *folder / ("." + name + ".partial");

    MovieExportRequest request;
    request.video = source->video().file;
    if (source->audio())
        request.audio = source->audio()->file;
    request.output = partial;
    request.isCancelled = isCancelled;
    request.progress = [this] (float done)
    {
        onMain ([this, done] { exportProgress.set (done); });
    };

    if (const auto exported = exportMovie (request); ! exported)
    {
        ProjectFileManager::removeItemQuietly (partial);
        return fail (exported.error().message);
    }

    std::error_code renamed;
    if (! isCancelled())
        std::filesystem::rename (partial, movie, renamed);
    if (isCancelled() || renamed)
    {
        ProjectFileManager::removeItemQuietly (partial);
        return fail (renamed ? "Cannot move the movie into place: " + renamed.message()
                             : std::string ("The export was cancelled"));
    }

    consoleLine ("success");
    onMain ([this, movie, completion = std::move (completion)]
    {
        if (revealInFileViewer)
            revealInFileViewer (movie);
        if (completion)
            completion (true);
    });
}

} // namespace qv
