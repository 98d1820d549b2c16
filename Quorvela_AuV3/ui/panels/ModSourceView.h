#pragma once

#include "platform/dispatch/Signal.h"
#include "ui/controls/ControlEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qv {

class LinkBPMView;
class LinkManager;
class ManualModSources;
class ModMacroView;
class Project;

// The macro strip of the project's top bar, one row 3 apart: the colour macro while a track uses
// it, the Link tempo control (120 wide), then, in a horizontal scroll area taking the rest, the
// global macros 1 to 8 that tracks use, in order and without gaps. Shown and hidden as the
// project's use of its macros changes; a macro that comes back starts unlit and not renaming.
// Message thread.
class ModSourceView final : public juce::Component
{
public:
    static constexpr int spacing = 3;
    static constexpr int tempoWidth = 120;

    ModSourceView (std::shared_ptr<Project> project, std::shared_ptr<LinkManager> link, const ControlEnvironment& environment);
    ~ModSourceView() override;

    LinkBPMView& tempoControl() const noexcept { return *tempo; }
    // The colour macro's view; null while no track uses it.
    ModMacroView* colorMacro() const noexcept { return color.get(); }
    // The global macros shown, in order.
    std::vector<ModMacroView*> globalMacros() const;
    juce::Viewport& globalsArea() noexcept { return scroller; }

    void resized() override;

private:
    void update();

    std::shared_ptr<Project> project;
    ControlEnvironment environment;
    std::unique_ptr<LinkBPMView> tempo;
    std::unique_ptr<ModMacroView> color;
    juce::Component globalsRow;
    std::vector<std::unique_ptr<ModMacroView>> globals;
    juce::Viewport scroller;
    Subscription usageWatch;
};

} // namespace qv
