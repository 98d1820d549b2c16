#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace qv {

// The open panel's recent projects: one button per package, in the order given (newest first),
// showing the project's name over where it is; one click picks it. With none, a line says so.
// Message thread.
class RecentProjectsList final : public juce::Component
{
public:
    explicit RecentProjectsList (const std::vector<std::filesystem::path>& packages);
    ~RecentProjectsList() override;

    // Runs with the package of the button clicked.
    std::function<void (const std::filesystem::path&)> onPicked;

    // The buttons, in the order shown; each button's text is its project's name.
    std::vector<juce::Button*> entries() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int entryHeight = 44;

private:
    class Entry;

    juce::Viewport viewport;
    juce::Component column;
    std::vector<std::unique_ptr<Entry>> buttons;
};

} // namespace qv
