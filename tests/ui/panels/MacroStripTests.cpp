/*
 * Checks the strip that holds the tempo control and the macros in use, and then a single macro
 * view. The strip takes its contents from the project's record of which macros the tracks use, and
 * rebuilds within the call that changes it. The single views are built straight on a project's
 * macro, so values and names can be followed in both directions. Lighting up is immediate, but
 * going dark and the edits in the rename field need the message loop.
 */
#include "control/LinkManager.h"
#include "project/Project.h"
#include "ui/control/LinkBPMView.h"
#include "ui/controls/FloatSliderView.h"
#include "ui/panels/ModMacroView.h"
#include "ui/panels/ModSourceView.h"
#include "values/ManualModSources.h"
#include "values/ModMacro.h"

#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"
#include "ui/controls/SliderTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qv {
namespace {

using namespace std::chrono_literals;

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

class MacroStrip : public ::testing::Test
{
protected:
    MacroStrip() { strip.setSize (900, 24); }

    void use (TrackMods mods) { project->modSources().setHasMods (mods); }

    // Declared before the strip, whose initialiser takes it.
    std::shared_ptr<Project> project = Project::make();
    ModSourceView strip { project, LinkManager::create(), testing::quietEnvironment() };
};

TEST_F (MacroStrip, ShowsTheTempoAndOnlyTheMacrosTracksUseInTheirPlaces)
{
    EXPECT_EQ (strip.colorMacro(), nullptr);
    EXPECT_TRUE (strip.globalMacros().empty());
    EXPECT_EQ (strip.tempoControl().getWidth(), ModSourceView::tempoWidth);

    TrackMods mods;
    mods.color = true;
    mods.global2 = true;
    mods.global7 = true;
    use (mods);
    ASSERT_NE (strip.colorMacro(), nullptr);
    // Compares addresses: the view must show the project's own macro and not an equal copy.
    EXPECT_EQ (strip.colorMacro()->macro().get(), &project->modSources().color());
    EXPECT_LT (strip.colorMacro()->getRight(), strip.tempoControl().getX()) << "the colour macro stands left of the tempo";
    const auto globals = strip.globalMacros();
    ASSERT_EQ (globals.size(), 2u);
    // Global macros are numbered from 1 but stored from 0, so global2 is at index 1 and global7 at
    // index 6.
    EXPECT_EQ (globals[0]->macro(), project->modSources().globals()[1]);
    EXPECT_EQ (globals[1]->macro(), project->modSources().globals()[6]);
    // The unused macros between them take no room, so the two views stand one spacing apart.
    EXPECT_EQ (globals[1]->getX() - globals[0]->getRight(), ModSourceView::spacing);
    EXPECT_TRUE (strip.globalsArea().isParentOf (globals[0]));
    EXPECT_EQ (globals[0]->slider().look().text, "Global 2");

    // A macro that stays keeps its view; one that leaves and comes back starts afresh.
    auto* second = globals[0];
    // The open rename field serves as a mark: a view that was built anew would not have it.
    second->startRenaming();
    mods.global7 = false;
    use (mods);
    ASSERT_EQ (strip.globalMacros().size(), 1u);
    EXPECT_EQ (strip.globalMacros()[0], second);
    mods.global2 = false;
    use (mods);
    mods.global2 = true;
    use (mods);
    ASSERT_EQ (strip.globalMacros().size(), 1u);
    // Asks for the mark and not for the pointer, because a new view could be given the old one's
    // address. The old pointer must not be used from here on.
    EXPECT_FALSE (strip.globalMacros()[0]->isRenaming());
}

TEST_F (MacroStrip, AMacroLightsWhileItsValueMovesAndGoesDarkAfterTheLastChange)
{
    const auto macro = project->modSources().globals()[0];
    ModMacroView view (macro, true, testing::quietEnvironment());
    EXPECT_FALSE (view.isActive());
    // The light must come on within this call, before any message is handled.
    macro->setValue (0.3f);
    EXPECT_TRUE (view.isActive());
    EXPECT_TRUE (view.slider().look().active);
    // Going dark takes time, so messages run until it happens, with 10 seconds as the limit.
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return ! view.isActive(); }, 10s));
    EXPECT_FALSE (view.slider().look().active);
    macro->setName ("Lead");
    EXPECT_FALSE (view.isActive()) << "a new name is no movement";
    EXPECT_EQ (view.slider().look().text, "Lead");

    // Dragging the slider writes the value within 0 to 1.
    testing::verticalDrag (view.slider(), { 20.0f, 12.0f }, { -1.0f, -600.0f });
    // The drag goes far enough upwards to be pinned, so the value is exactly 1.
    EXPECT_EQ (macro->value(), 1.0f);
}

TEST_F (MacroStrip, RenamingWritesEveryEditAndOnlyReturnClosesTheField)
{
    const auto macro = project->modSources().globals()[2];
    ModMacroView view (macro, true, testing::quietEnvironment());
    // The view hears the slider's clicks as its mouse listener.
    testing::doubleClick (view, { 20.0f, 12.0f });
    ASSERT_TRUE (view.isRenaming());
    auto* field = view.renameField();
    ASSERT_NE (field, nullptr);
    // The field reports each change through the message loop.
    field->setText ("Bass", juce::sendNotificationSync);
    ASSERT_TRUE (testing::runPostedMessages());
    EXPECT_EQ (macro->name(), "Bass");
    EXPECT_EQ (view.slider().look().text, "Bass");
    field->setText ("", juce::sendNotificationSync);
    ASSERT_TRUE (testing::runPostedMessages());
    EXPECT_EQ (macro->name(), "") << "an empty name stays empty";
    EXPECT_TRUE (view.isRenaming()) << "edits leave the field open";
    // Called directly in place of the Return key. It is the only step here that closes the field.
    view.submitRename();
    EXPECT_FALSE (view.isRenaming());

    // The false turns renaming off, so startRenaming must have no effect on this view.
    ModMacroView fixed (macro, false, testing::quietEnvironment());
    fixed.startRenaming();
    EXPECT_FALSE (fixed.isRenaming());
}

} // namespace
} // namespace qv
