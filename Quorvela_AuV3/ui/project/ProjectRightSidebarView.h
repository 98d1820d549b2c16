#pragma once

#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

class AppState;
class ButtonImage;

// What floats over the whole project screen: while the right pane holds an add target, the add
// modal for it, 600 by 400 in the middle; otherwise nothing, and clicks go through. The modal here
// is its frame: the target it adds to and a close button that closes the pane (and so ends any
// preview). Follows the UI state. Message thread.
class ProjectRightSidebarView final : public juce::Component
{
public:
    static constexpr int modalWidth = 600;
    static constexpr int modalHeight = 400;

    explicit ProjectRightSidebarView (std::shared_ptr<AppState> appState);
    ~ProjectRightSidebarView() override;

    // The modal while it shows; null otherwise.
    juce::Component* addModal() const noexcept;
    // The title the modal shows for its target; empty while none shows.
    juce::String modalTitle() const;
    ButtonImage* closeButton() const noexcept;

    void resized() override;

private:
    class AddModalFrame;

    void update();

    std::shared_ptr<AppState> appState;
    std::unique_ptr<AddModalFrame> modal;
    ModelObserver observer { *this };
};

} // namespace qv
