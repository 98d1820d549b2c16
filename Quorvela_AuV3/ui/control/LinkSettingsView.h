#pragma once

#include "platform/dispatch/MainQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

class LinkManager;

// The Ableton Link section of the settings: the heading "Ableton Link" over the switch "Link
// Enabled", which shows the stored preference ("ABLLinkEnabledKey"), not the session's state.
// Flipping it stores the value under "ABLLinkEnabledKey" and "ABLLinkStartStopSyncEnabledKey",
// then, in a later main-queue task, joins or leaves the session. A line says so when the
// preference could not be stored. Message thread.
class LinkSettingsView final : public juce::Component
{
public:
    static constexpr const char* enabledID = "linkEnabled";
    static constexpr const char* saveErrorID = "linkSaveError";
    static constexpr int preferredHeight = 92;

    explicit LinkSettingsView (std::shared_ptr<LinkManager> link, MainQueue& mainQueue = MainQueue::shared());
    ~LinkSettingsView() override;

    juce::ToggleButton& enabledSwitch() noexcept { return linkSwitch; }
    juce::String saveErrorText() const { return saveError.getText(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void switched();

    std::shared_ptr<LinkManager> settings;
    MainQueue& queue;
    juce::ToggleButton linkSwitch { "Link Enabled" };
    juce::Label saveError;
};

} // namespace qv
