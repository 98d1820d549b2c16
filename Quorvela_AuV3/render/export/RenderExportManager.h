#pragma once

#include "platform/dispatch/Published.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/dispatch/Signal.h"
#include "render/export/CompositionWrapper.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

class MainQueue;

// Joins a recorded clip and its audio into a composition for the playback view, and exports it
// as "export-<UUID>.m4v" into the recordings folder, publishing progress as it goes.
//
// Main thread: setup, exportComposition, cancel and the published fields. The media work runs on
// the manager's own worker; results come back through the main queue, and none arrives once the
// manager is gone.
class RenderExportManager
{
public:
    using Completion = std::function<void (bool succeeded)>;
    // Shows a finished movie in the file viewer; the UI fills it in.
    using RevealInFileViewer = std::function<void (const std::filesystem::path& movie)>;

    explicit RenderExportManager (MainQueue* mainQueue = nullptr);
    ~RenderExportManager();

    RenderExportManager (const RenderExportManager&) = delete;
    RenderExportManager& operator= (const RenderExportManager&) = delete;

    // Stores the two files and builds the composition in the background. Without a recording,
    // or when no composition can be made, the player item stays empty and export does nothing.
    // When done, sets the player item and announces a change of the whole manager.
    void setup (std::optional<std::filesystem::path> recording, std::optional<std::filesystem::path> audio);

    // Exports the composition to a new "export-<UUID>.m4v" in the recordings folder. Before a
    // composition exists nothing happens and the completion is never called. The movie is written
    // under a hidden temporary name beside its own and renamed into place when complete; then it
    // is revealed, "success" is printed and the completion gets true. A failure prints "failed "
    // and the reason, a cancellation "cancelled " and the reason; either removes the partial file,
    // reveals nothing and gives the completion false. Each export writes a file of its own.
    void exportComposition (Completion completion);

    // Stops the exports started so far; each ends as cancelled.
    void cancel();

    void setRevealInFileViewer (RevealInFileViewer reveal) { revealInFileViewer = std::move (reveal); }

    const std::optional<std::filesystem::path>& recording() const noexcept { return recordingFile; }
    const std::optional<std::filesystem::path>& audio() const noexcept { return audioFile; }
    // 0 to 1 while an export runs; 1 after one succeeded.
    const Published<float>& progress() const noexcept { return exportProgress; }
    // What the playback view plays: the composition, once setup has built one.
    const Published<std::shared_ptr<const CompositionWrapper>>& playerItem() const noexcept { return item; }
    const std::shared_ptr<const CompositionWrapper>& composition() const noexcept { return builtComposition; }

    [[nodiscard]] Subscription subscribe (std::function<void()> slot) const { return changed.connect (std::move (slot)); }

private:
    // Runs the block on the main queue unless the manager has gone by then.
    void onMain (std::function<void()> block);
    void exportOnWorker (std::shared_ptr<const CompositionWrapper> source, std::uint64_t generation,
                         Completion completion);

    MainQueue& main;
    std::optional<std::filesystem::path> recordingFile;
    std::optional<std::filesystem::path> audioFile;
    Published<float> exportProgress { 0.0f };
    Published<std::shared_ptr<const CompositionWrapper>> item;
    std::shared_ptr<const CompositionWrapper> builtComposition;
    mutable Signal<> changed;
    RevealInFileViewer revealInFileViewer;
    std::uint64_t setupCount = 0;

    std::atomic<std::uint64_t> cancelGeneration { 0 };
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    // Last, so it stops (finishing the block it runs) before anything it uses goes.
    SerialQueue worker { "qv.export" };
};

} // namespace qv
