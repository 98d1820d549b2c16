/*
 * Checks the observable wrappers that stand between the parameter tree and the user interface, in
 * both directions. A user's setValue goes through the wrapper to the tree, the kernel and the
 * host's automation sink; a host value goes into the tree and kernel at once, but reaches the
 * wrapper only after deliverHostChanges and a pump of the queue. The editing state decides whether
 * a host value is shown and which kind of event a user value sends. The fixture keeps both ends of
 * the same fader, so a test can act as user or as host.
 */
#include "PluginTestSupport.h"
#include "plugin/AudioUnitModel.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qv {
namespace {

using EditingState = ObservableAUParameter::EditingState;

// One call of the automation sink; the defaulted comparison lets a test check a whole sequence at
// once.
struct SentEvent
{
    AUParameterAddress address;
    AUValue value;
    AUParameterAutomationEventType type;

    bool operator== (const SentEvent&) const = default;
};

// The unit's tree, its observable mirror on a private main queue, and what reaches the host.
class ObservableFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unit = testing::makeAllocatedUnit();
        unit->parameterTree()->setHostAutomationSink ([this] (const AUParameter& parameter, AUValue value,
                                                              AUParameterAutomationEventType type)
        {
            sent.push_back ({ parameter.address(), value, type });
        });
        model = std::make_shared<AudioUnitModel> (ObservableAUParameterGroup::create (unit->sharedParameterTree(), queue));
        fader = model->globalParameter ("fader_1");
        platformFader = unit->parameterTree()->parameterWithIdentifier ("fader_1");
    }

    // A value from the host as it arrives: stored now, announced on the next delivery.
    void hostSets (AUValue value)
    {
        platformFader->hostSetValue (value);
        // Both steps are needed in this order: delivery announces the stored value, and the pump
        // lets the wrapper take it up on the main queue.
        unit->parameterTree()->deliverHostChanges();
        queue.pump();
    }

    // Declared first so that it is destroyed last, after the model and wrappers that were created
    // with it.
    MainQueue queue;
    std::shared_ptr<Quorvela_AuV3AudioUnit> unit;
    std::shared_ptr<AudioUnitModel> model;
    std::shared_ptr<ObservableAUParameter> fader;
    AUParameter* platformFader = nullptr;
    std::vector<SentEvent> sent;
};

TEST_F (ObservableFixture, HostValuesReachTheWrapperOnTheMainQueueAndAreNeverSentBack)
{
    std::vector<float> published;
    auto subscription = fader->subscribe ([&] (const float& value) { published.push_back (value); });

    platformFader->hostSetValue (40.0f);
    EXPECT_EQ (unit->kernel().getParameter (0), 40.0f) << "the kernel has it at once";
    EXPECT_EQ (fader->value(), 100.0f) << "the wrapper only on the main queue";

    unit->parameterTree()->deliverHostChanges();
    queue.pump();
    EXPECT_EQ (fader->value(), 40.0f);
    EXPECT_EQ (published, (std::vector<float> { 40.0f }));
    EXPECT_EQ (fader->editingState(), EditingState::inactive);
    EXPECT_TRUE (sent.empty());
}

TEST_F (ObservableFixture, AGestureSendsTouchThenValuesThenRelease)
{
    // The gesture is driven by state and values together: the first value after began goes out as
    // touch and makes the state active, and the next goes out as value. After ended, one more
    // setValue with the unchanged 80 completes the gesture, leaving the release sent and the state
    // inactive.
    fader->setEditingState (EditingState::began);
    fader->setValue (90.0f);
    EXPECT_EQ (fader->editingState(), EditingState::active);
    fader->setValue (80.0f);
    fader->setEditingState (EditingState::ended);
    fader->setValue (fader->value());
    EXPECT_EQ (fader->editingState(), EditingState::inactive);

    EXPECT_EQ (sent, (std::vector<SentEvent> { { 0, 90.0f, AUParameterAutomationEventType::touch },
                                               { 0, 80.0f, AUParameterAutomationEventType::value },
                                               { 0, 80.0f, AUParameterAutomationEventType::release } }));
    EXPECT_EQ (unit->kernel().getParameter (0), 80.0f);
}

TEST_F (ObservableFixture, AUserChangeDoesNotComeBackAsAHostUpdate)
{
    // The single announcement is the wrapper's own; a second one after the pump would mean that
    // the change had come back through the tree as a host value.
    int announcements = 0;
    auto subscription = fader->subscribe ([&] (const float&) { ++announcements; });
    fader->setValue (30.0f);
    queue.pump();
    EXPECT_EQ (announcements, 1);
    EXPECT_EQ (fader->value(), 30.0f);
}

TEST_F (ObservableFixture, HostValuesDuringAGestureAreDroppedTheNextAfterReleaseIsShown)
{
    fader->setEditingState (EditingState::began);
    hostSets (10.0f);
    EXPECT_EQ (fader->value(), 100.0f) << "began";

    fader->setValue (70.0f);
    // Both the 10 sent in the began state and this 20 are dropped, not kept for later: after the
    // release the wrapper shows the new 15.
    hostSets (20.0f);
    EXPECT_EQ (fader->value(), 70.0f) << "active";

    fader->setEditingState (EditingState::ended);
    fader->setValue (fader->value());
    hostSets (15.0f);
    EXPECT_EQ (fader->value(), 15.0f) << "after release";
}

TEST_F (ObservableFixture, OtherWrappersOfTheSameParameterHearUserChanges)
{
    // A second mirror (a rebuilt root view) hears the first one's edits through the platform.
    const auto second = ObservableAUParameterGroup::create (unit->sharedParameterTree(), queue)->group ("global")->parameter ("fader_1");
    fader->setValue (55.0f);
    queue.pump();
    EXPECT_EQ (second->value(), 55.0f);
    EXPECT_EQ (sent.size(), 1u) << "the second wrapper's update is a host update: nothing more is sent";
}

TEST_F (ObservableFixture, TrackAccessorsListEightParametersInTrackOrder)
{
    std::vector<AUParameterAddress> addresses;
    for (const auto& parameter : model->faderParameters())
        addresses.push_back (parameter->platformParameter()->address());
    // The fourth fader is at 4 because address 3 is unused. The mod rows have no gap and start at
    // 9, 17 and 25, so index 7 gives 17 + 7 = 24 for mod 2 and 25 + 7 = 32 for mod 3.
    EXPECT_EQ (addresses, (std::vector<AUParameterAddress> { 0, 1, 2, 4, 5, 6, 7, 8 }));
    EXPECT_EQ (model->mod1Parameters()[0]->platformParameter()->address(), 9u);
    EXPECT_EQ (model->mod2Parameters()[7]->platformParameter()->address(), 24u);
    EXPECT_EQ (model->mod3Parameters()[7]->platformParameter()->address(), 32u);
    EXPECT_EQ (model->globalParameter ("speed")->displayName(), "Speed");
    EXPECT_EQ (fader->min(), 0.0f);
    EXPECT_EQ (fader->max(), 100.0f);
    // The default is separate from the starting value: it reads 0, while the fader starts at 100.
    EXPECT_EQ (fader->defaultValue(), 0.0f);
}

TEST_F (ObservableFixture, LookupMistakesAreReportedWithTheirMessages)
{
    const auto root = model->parameterTree().get();
    // Passes only if the lookup throws a logic_error whose text begins with start. Searching
    // backwards from position 0 can match only at the beginning, which leaves the rest of the
    // message free to change.
    const auto expectMessage = [] (auto&& lookup, const std::string& start)
    {
        try
        {
            lookup();
            ADD_FAILURE() << "expected a failure starting " << start;
        }
        catch (const std::logic_error& error)
        {
            EXPECT_EQ (std::string (error.what()).rfind (start, 0), 0u) << error.what();
        }
    };

    ::testing::internal::CaptureStderr();
    expectMessage ([&] { root->group ("global")->child ("fader_9"); }, "Parameter Group ");
    // The hint with the possible names goes to stderr, not into the exception. It lists them
    // sorted, since tree order would begin with mod3_1. Fetching the text also ends the capture.
    EXPECT_NE (::testing::internal::GetCapturedStderr().find ("did you mean one of: \n color\nfader_1"), std::string::npos);

    expectMessage ([&] { root->parameter ("global"); }, "Parameter node named global cannot be converted to the requested type");
    expectMessage ([&] { fader->child ("x"); }, "Calling subscript is only supported on ObservableAUParameterGroups, you called it on ");

    AUParameterTree emptyTree ({});
    // The tree lives on the stack, so the shared pointer gets a deleter that does nothing. The
    // mirror is declared after the tree and is therefore destroyed before it.
    const auto emptyMirror = ObservableAUParameterGroup::create (std::shared_ptr<const AUParameterGroup> (&emptyTree, [] (auto*) {}), queue);
    expectMessage ([&] { emptyMirror->child ("x"); }, "This group has no children");
}

TEST_F (ObservableFixture, AWrapperStopsObservingWhenItGoesAway)
{
    // The model and the fixture's fader both own the wrapper. Once the two are released it must
    // expire, so its registration with the platform parameter must not keep it alive.
    std::weak_ptr<ObservableAUParameter> watch = fader;
    model.reset();
    fader.reset();
    EXPECT_TRUE (watch.expired());
    hostSets (5.0f); // nothing left to notify; must not crash
    EXPECT_EQ (platformFader->value(), 5.0f);
}

} // namespace
} // namespace qv
