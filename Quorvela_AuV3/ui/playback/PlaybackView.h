#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

class AppState;
class RenderExportManager;

// The full-window view of a recorded clip: plays the clip, "Save" exports it with its audio to
// "export-<UUID>.m4v" in the recordings folder ("Wait..." while it runs, "Saved!" after), and
// "Close" or the back arrow leave it. Message thread.
class PlaybackView final : public juce::Component
{
public:
    // onClose removes the view from whatever shows it (one level back).
    PlaybackView (std::optional<std::filesystem::path> recording, std::optional<std::filesystem::path> audio,
                  std::weak_ptr<AppState> appState, std::function<void()> onClose);
    ~PlaybackView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The handlers, as the buttons call them.
    void saveClicked();
    void closeClicked();

    bool isSaving() const noexcept;
    bool isSaved() const noexcept;
    RenderExportManager& exportManager() noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace qv
