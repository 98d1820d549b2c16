#pragma once

#include "platform/dispatch/Signal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class SheetModalView;
class StyledButton;
class UpdateManager;
class UpdateProgressBar;

// The update sheet: the new version with its release notes, or the last failure with a way to
// download the package by hand; below them "Skip" and "Update" ("Retry" after a failure), or,
// while updating, the progress with "Cancel", and "Restart Quorvela" once the new version is in
// place. Where the manager does not install (a plug-in), "Download Manually" stands in for
// "Update". It follows the manager's published state; a change rebuilds the sheet on the next
// message, so a button is never destroyed inside its own click. Message thread.
class UpdateAvailableView final : public juce::Component, private juce::AsyncUpdater
{
public:
    static constexpr double sheetHeight = 200;
    static constexpr int contentSpacing = 16;

    // dismiss closes the sheet; openURL opens an address with the desktop's default handler.
    UpdateAvailableView (std::shared_ptr<UpdateManager> manager, std::function<void()> dismiss,
                         std::function<void (const std::string&)> openURL);
    ~UpdateAvailableView() override;

    SheetModalView& sheet() noexcept { return *panel; }
    // The texts shown, top to bottom: the body's, then the buttons' and the caption's.
    std::vector<std::string> shownTexts() const;
    // The showing button with that text; null when there is none.
    StyledButton* button (const std::string& text) const;
    // Brings the sheet up to the manager's state now instead of on the next message.
    void refresh();

    void resized() override;

private:
    void handleAsyncUpdate() override { rebuild(); }
    void rebuild();
    std::vector<std::unique_ptr<juce::Component>> makeContent();
    std::vector<std::unique_ptr<juce::Component>> makeButtons();
    void showProgress();

    std::shared_ptr<UpdateManager> manager;
    std::function<void()> onDismiss;
    std::function<void (const std::string&)> openAddress;
    std::unique_ptr<SheetModalView> panel;
    juce::Label* caption = nullptr;
    UpdateProgressBar* bar = nullptr;
    std::vector<Subscription> watches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateAvailableView)
};

} // namespace qv
