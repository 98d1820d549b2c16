#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class SheetModalView;
class StyledButton;

// The alert of a running version below the oldest supported one: "Version not supported", "End
// of life support is reached for current version.", with "Download latest version" and "Exit".
// It reports the choice; closing and raising it again is its owner's. Message thread.
class VersionNotSupportedAlert final : public juce::Component
{
public:
    static constexpr double alertHeight = 150;

    VersionNotSupportedAlert (std::function<void()> downloadLatest, std::function<void()> exitApp);
    ~VersionNotSupportedAlert() override;

    StyledButton& downloadButton() noexcept { return *download; }
    StyledButton& exitButton() noexcept { return *exit; }
    SheetModalView& sheet() noexcept { return *panel; }

    void resized() override;

private:
    StyledButton* download = nullptr;
    StyledButton* exit = nullptr;
    std::unique_ptr<SheetModalView> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionNotSupportedAlert)
};

} // namespace qv
