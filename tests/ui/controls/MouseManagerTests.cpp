/*
 * Checks that a drag takes one pointer hold and gives it back exactly once, first on a bare
 * MouseManager and then through a FloatKnobView that reports to one. HoldLog takes the place of
 * real pointer hiding: its maker hands out holds that count their own construction and
 * destruction, so the tests read two counters instead of looking at a cursor. The ManagedKnob
 * fixture feeds the same log into the knob's environment through a ManagedPointerHider, so mouse
 * events sent to the knob end in the same counters.
 */
#include "plugin/state/MouseManager.h"
#include "ui/controls/FloatKnobView.h"
#include "ui/controls/ManagedPointerHider.h"
#include "platform/dispatch/Published.h"

#include "support/JuceEnvironment.h"
#include "ui/controls/SliderTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace qv {
namespace {

// Registered during static initialisation, before the tests run; googletest owns the object and
// deletes it.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// Counts the holds made and given back; a hold's drag can be made to end behind its back.
struct HoldLog
{
    int made = 0;
    int givenBack = 0;
    // Answers isHolding() for each hold of this log. Setting it to false makes a live hold stale
    // without destroying it, so givenBack stays put until the manager drops the hold.
    bool dragGoesOn = true;

    bool holding() const { return made > givenBack; }

    MouseManager::HoldMaker maker()
    {
        // Captures the log by address, so the log has to outlive the maker and the holds it makes.
        return [this] { return std::make_unique<Hold> (*this); };
    }

    struct Hold final : MouseManager::PointerHold
    {
        explicit Hold (HoldLog& holdLog) : log (holdLog) { ++log.made; }
        ~Hold() override { ++log.givenBack; }
        bool isHolding() const override { return log.dragGoesOn; }
        HoldLog& log;
    };
};

TEST (MouseManager, HidesOncePerDragAndShowsAgainWhicheverEndComesFirst)
{
    struct Case
    {
        const char* end;
        // Takes the owning pointer rather than the manager, so that one case can destroy the
        // manager; the loop has to check for null afterwards.
        std::function<void (std::unique_ptr<MouseManager>&)> finish;
    };
    const Case cases[] = {
        { "the drag's own end", [] (auto& manager) { manager->endHold(); } },
        { "a release anywhere", [] (auto& manager) { manager->handleMouseUp(); } },
        { "the manager going", [] (auto& manager) { manager.reset(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.end);
        HoldLog log;
        auto manager = std::make_unique<MouseManager>();
        EXPECT_TRUE (manager->beginHold (log.maker()));
        EXPECT_FALSE (manager->beginHold (log.maker())) << "the pointer hides once per drag";
        EXPECT_TRUE (manager->isPressed());
        EXPECT_EQ (log.made, 1);
        c.finish (manager);
        EXPECT_EQ (log.givenBack, 1);
        if (manager != nullptr)
        {
            EXPECT_FALSE (manager->isPressed());
            // The other end comes later and finds nothing to do.
            manager->handleMouseUp();
            manager->endHold();
        }
        EXPECT_EQ (log.givenBack, 1);
    }
}

TEST (MouseManager, ReleaseWithoutADragChangesNothingAndAStaleHoldMakesWayForTheNext)
{
    HoldLog log;
    MouseManager manager;
    manager.handleDrag (-4.0);
    manager.handleMouseUp();
    EXPECT_FALSE (manager.isPressed());
    EXPECT_EQ (manager.delta(), 4.0) << "moving up gives a positive delta, and a release keeps it";

    // A drag the toolkit ended without its control hearing of it leaves a hold that holds nothing.
    manager.beginHold (log.maker());
    log.dragGoesOn = false;
    // The stale first hold is dropped and a second is made: made is 2, givenBack is 1, and one
    // hold stays live until endHold().
    EXPECT_TRUE (manager.beginHold (log.maker()));
    EXPECT_EQ (log.made, 2);
    EXPECT_EQ (log.givenBack, 1);
    manager.endHold();
    EXPECT_FALSE (log.holding());
}

// A knob of the editor, whose drags go through the instance's mouse manager.
class ManagedKnob : public ::testing::Test
{
protected:
    ControlEnvironment environment()
    {
        auto environment = around.environment();
        environment.pointerHider = std::make_shared<ManagedPointerHider> (manager, [this] (const juce::MouseInputSource&)
        {
            // The hider wants a hold, not a maker, so the maker is built and called at once.
            return log.maker()();
        });
        return environment;
    }

    testing::ControlSurroundings around;
    // Before the manager, so a hold it still has at the end finds its log.
    HoldLog log;
    std::shared_ptr<MouseManager> manager = std::make_shared<MouseManager>();
    Published<float> level { 0.5f };
};

TEST_F (ManagedKnob, DragHoldsThePointerUntilTheReleaseAndMovesTheValue)
{
    FloatKnobView knob ("K", bindPublished (level), environment());
    knob.mouseDown (testing::mouseEventAt (knob, { 10.0f, 20.0f }));
    knob.mouseDrag (testing::mouseEventAt (knob, { 10.0f, 5.0f }));
    EXPECT_TRUE (manager->isPressed());
    knob.mouseDrag (testing::mouseEventAt (knob, { 10.0f, 2.0f }));
    EXPECT_EQ (log.made, 1);
    knob.mouseUp (testing::mouseEventAt (knob, { 10.0f, 2.0f }, 1, juce::ModifierKeys()));
    EXPECT_FALSE (manager->isPressed());
    EXPECT_EQ (log.givenBack, 1);
    // From y 20 at the press to y 2 is 18 upwards, and 300 covers the full range: 0.5 + 0.06 =
    // 0.56.
    EXPECT_NEAR (level.get(), 0.5f + 18.0f / 300.0f, 1e-5f);
}

TEST_F (ManagedKnob, PointerComesBackWhenTheKnobGoesOrTheReleaseMissesIt)
{
    {
        FloatKnobView knob ("K", bindPublished (level), environment());
        knob.mouseDown (testing::mouseEventAt (knob, { 10.0f, 20.0f }));
        // The press alone takes the hold; no drag event has been sent.
        EXPECT_TRUE (log.holding());
    }
    EXPECT_FALSE (log.holding()) << "a knob destroyed mid-drag gives the pointer back";
    EXPECT_FALSE (manager->isPressed());

    FloatKnobView knob ("K", bindPublished (level), environment());
    knob.mouseDown (testing::mouseEventAt (knob, { 10.0f, 20.0f }));
    // The release went elsewhere: the manager's release monitor shows the pointer.
    manager->handleMouseUp();
    EXPECT_FALSE (log.holding());
    knob.mouseUp (testing::mouseEventAt (knob, { 10.0f, 20.0f }, 1, juce::ModifierKeys()));
    // Two drags have made two holds by now, so both counts are 2.
    EXPECT_EQ (log.givenBack, log.made) << "the knob's own end later gives nothing back twice";
}

} // namespace
} // namespace qv
