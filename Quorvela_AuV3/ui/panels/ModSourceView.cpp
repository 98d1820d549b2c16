/*
 * Shows the tempo control beside sliders for just those macros that the project's tracks use. A
 * subscription to the project's modulation sources runs update(), which compares the usage flags
 * with the views it holds, creates or drops views to match, and then lays the row out again. The
 * colour macro and the tempo have fixed places at the left, while the global macros share a row
 * that scrolls sideways in the remaining width.
 */
#include "ui/panels/ModSourceView.h"

#include "project/Project.h"
#include "ui/control/LinkBPMView.h"
#include "ui/controls/FloatSliderView.h"
#include "ui/panels/ModMacroView.h"
#include "values/ManualModSources.h"
#include "values/ModMacro.h"

#include <array>

namespace qv {
namespace {

// The small sliders' height.
constexpr int sliderHeight = 24;

// Whether tracks use global macro N (0-based), flag by flag.
bool usesGlobal (const TrackMods& mods, std::size_t index)
{
    const std::array flags { mods.global1, mods.global2, mods.global3, mods.global4,
                             mods.global5, mods.global6, mods.global7, mods.global8 };
    // Index 2 reads global3; an index of 8 or more counts as unused instead of reading past the
    // array.
    return index < flags.size() && flags[index];
}

} // namespace

ModSourceView::ModSourceView (std::shared_ptr<Project> shownProject, std::shared_ptr<LinkManager> link,
                              const ControlEnvironment& controlEnvironment)
    : project (std::move (shownProject)), environment (controlEnvironment)
{
    tempo = std::make_unique<LinkBPMView> (std::move (link), environment);
    addAndMakeVisible (*tempo);
    scroller.setViewedComponent (&globalsRow, false);
    // Neither scroll bar shows, but the last flag still lets the row be scrolled horizontally.
    scroller.setScrollBarsShown (false, false, false, true);
    addAndMakeVisible (scroller);
    usageWatch = project->modSources().subscribe ([safe = juce::Component::SafePointer<ModSourceView> (this)]
    {
        if (safe != nullptr)
            safe->update();
    });
    update();
}

ModSourceView::~ModSourceView()
{
    // Updates are let go before the views are taken apart; the scroller then releases the row,
    // which it never owned.
    usageWatch = {};
    scroller.setViewedComponent (nullptr, false);
}

void ModSourceView::update()
{
    auto& sources = project->modSources();
    const auto& used = sources.hasMods();

    // An existing view is left alone, so a rename in progress survives an unrelated usage change.
    if (used.color && color == nullptr)
    {
        color = std::make_unique<ModMacroView> (sources.color().shared_from_this(), true, environment);
        addAndMakeVisible (*color);
    }
    else if (! used.color)
        color.reset();

    // Views of macros that stay are kept with their state; a list shorter than eight has no
    // macros past its end to show.
    std::vector<std::unique_ptr<ModMacroView>> shown;
    const auto& macros = sources.globals();
    for (std::size_t i = 0; i < macros.size(); ++i)
    {
        if (! usesGlobal (used, i))
            continue;
        // Matching is by macro, not by position: if globals 1 and 3 are shown and 2 comes into
        // use, both keep their views and the new one lands between them. The null check is needed
        // because views already moved out leave empty pointers behind.
        auto kept = std::find_if (globals.begin(), globals.end(), [&] (const auto& view) { return view != nullptr && view->macro() == macros[i]; });
        if (kept != globals.end())
            shown.push_back (std::move (*kept));
        else
        {
            shown.push_back (std::make_unique<ModMacroView> (macros[i], true, environment));
            globalsRow.addAndMakeVisible (*shown.back());
        }
    }
    // Views not carried over are destroyed here, which also takes them out of the row.
    globals = std::move (shown);
    // Called directly, since this component's own size has not changed and nothing else would
    // place the new views.
    resized();
}

std::vector<ModMacroView*> ModSourceView::globalMacros() const
{
    std::vector<ModMacroView*> views;
    for (const auto& view : globals)
        views.push_back (view.get());
    return views;
}

void ModSourceView::resized()
{
    auto area = getLocalBounds();
    // Takes the width off the left and centres the control vertically, at most 24 high: in an area
    // 60 high it sits 18 from the top.
    const auto placeCentred = [&] (juce::Component& component, int width)
    {
        component.setBounds (area.removeFromLeft (width).withSizeKeepingCentre (width, std::min (area.getHeight(), sliderHeight)));
        area.removeFromLeft (spacing);
    };
    if (color != nullptr)
        placeCentred (*color, ModMacroView::maximumWidth);
    placeCentred (*tempo, tempoWidth);

    int x = 0, rowHeight = 0;
    for (auto& view : globals)
    {
        view->setBounds (x, 0, ModMacroView::maximumWidth, sliderHeight);
        x = view->getRight() + spacing;
        rowHeight = sliderHeight;
    }
    // The gap after the last view is taken off again; with no views the subtraction would go
    // negative, so the width is held at 0.
    globalsRow.setSize (std::max (0, x - spacing), rowHeight);
    scroller.setBounds (area.withSizeKeepingCentre (area.getWidth(), std::min (area.getHeight(), std::max (rowHeight, 1))));
}

} // namespace qv
