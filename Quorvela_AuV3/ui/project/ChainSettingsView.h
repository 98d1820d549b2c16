#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qv {

class ButtonImageText;
class Chain;
class Track;

// The chain menu, the content of the chain menu button's pop-over: "Save Chain" and "Delete
// Chain" only ask the owner for its save sheet and its confirmation; "Duplicate Chain" appends a
// playing copy of the chain to the track and closes the menu. Message thread.
class ChainSettingsView final : public juce::Component
{
public:
    struct Requests
    {
        std::function<void()> promptChainSave;
        std::function<void()> showDeleteChain;
        std::function<void()> close;
    };

    static constexpr int padding = 8;
    static constexpr int rowHeight = 24;
    static constexpr int width = 170;

    ChainSettingsView (std::shared_ptr<Track> track, std::shared_ptr<Chain> chain, Requests requests);
    ~ChainSettingsView() override;

    ButtonImageText& saveButton() noexcept { return *save; }
    ButtonImageText& duplicateButton() noexcept { return *duplicate; }
    ButtonImageText& deleteButton() noexcept { return *remove; }

    void resized() override;

private:
    std::shared_ptr<Track> track;
    std::shared_ptr<Chain> chain;
    Requests requests;
    std::unique_ptr<ButtonImageText> save, duplicate, remove;
};

} // namespace qv
