/*
 * Checks the drop-down that maps a parameter to one of the companion's channels, which are known
 * by their position in a list of names. The fixture hands the view a callback that reads a shared
 * list, so a test changes the list and then reloads the view to see the effect. Choosing a name
 * travels the other way, from the menu into the parameter's map. The last test leaves the callback
 * out and goes through the stored defaults instead.
 */
#include "ui/control/QuorvelaEchoChannelSelector.h"

#include "control/QuorvelaEchoChannelManager.h"
#include "platform/coding/Json.h"
#include "values/FloatValue.h"

#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Registered while static variables are initialised, before the tests run; googletest takes
// ownership of the object, so nothing deletes it here.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

using Names = std::vector<std::string>;

// A listener-mapped parameter and the names the companion has stored, which the test changes.
struct SelectorFixture : ::testing::Test
{
    std::shared_ptr<FloatValue> parameter = std::make_shared<FloatValue> (0.5f);
    // Shared with the callback in the view, so the list lives as long as either needs it.
    std::shared_ptr<Names> stored = std::make_shared<Names>();

    // The parameter gets the map first and the view receives the same one, so both start from one
    // mapping. The callback returns a copy of the list as it stands at each call, which lets a
    // test replace the names after the view is built.
    std::unique_ptr<QuorvelaEchoChannelSelector> selector (std::int64_t channel)
    {
        const ParameterSourceData map (ParameterSource::quorvelaListener, channel);
        parameter->setMap (map);
        return std::make_unique<QuorvelaEchoChannelSelector> (parameter, map, [names = stored] { return *names; });
    }

    // Writes dividers as "---" so that a whole menu can be compared as one list of strings.
    static std::vector<std::string> titles (QuorvelaEchoChannelSelector& view)
    {
        std::vector<std::string> out;
        for (const auto& item : view.menu().items())
            out.push_back (item.kind == DropDownMenu::Item::Kind::divider ? "---" : item.title);
        return out;
    }
};

TEST_F (SelectorFixture, ShowsTheMappedChannelsNameOrSelect)
{
    struct Case
    {
        const char* what;
        Names names;
        std::int64_t channel;
        std::string shown;
        std::vector<std::string> items;
    };
    // Channels count from 0: channel 2 of A, B, C shows "C", while channel 5 of two names has no
    // entry and shows "Select". Equal names are told apart by position alone.
    const Case cases[] = {
        { "named channel", { "A", "B", "C" }, 0, "A", { "A", "B", "C", "---", "Refresh List" } },
        { "last name", { "A", "B", "C" }, 2, "C", { "A", "B", "C", "---", "Refresh List" } },
        { "channel past the names", { "A", "B" }, 5, "Select", { "A", "B", "---", "Refresh List" } },
        { "no names", {}, 0, "Select", { "---", "No Quorvela Echo Received", "Refresh List" } },
        { "equal names are two items", { "Kick", "Kick" }, 1, "Kick", { "Kick", "Kick", "---", "Refresh List" } },
    };
    for (const auto& c : cases)
    {
        *stored = c.names;
        const auto view = selector (c.channel);
        EXPECT_EQ (view->selectedName(), c.shown) << c.what;
        EXPECT_EQ (view->menu().label(), "Echo channel") << c.what;
        EXPECT_EQ (titles (*view), c.items) << c.what;
    }
}

TEST_F (SelectorFixture, ChoosingANameMapsTheParameterToItsChannelAnew)
{
    *stored = { "Kick", "Snare", "Hats" };
    const auto view = selector (0);
    // The argument is the item's index in the menu: 0 to 2 are the names, 3 is the divider and 4
    // is "Refresh List".
    view->menu().choose (2);
    ASSERT_TRUE (parameter->map().has_value());
    EXPECT_EQ (parameter->map()->source, ParameterSource::quorvelaListener);
    EXPECT_EQ (parameter->map()->channel, 2);
    // The stored name is made from the channel's number, not from the title "Hats" that the menu
    // shows.
    EXPECT_EQ (parameter->map()->channelName, "Channel 2");
    EXPECT_EQ (view->selectedName(), "Hats");
    EXPECT_EQ (view->menu().title(), "Hats");

    // The same name again: a new mapping of the same channel.
    const auto first = parameter->map()->id;
    view->menu().choose (2);
    EXPECT_NE (parameter->map()->id, first);
    EXPECT_EQ (parameter->map()->channel, 2);

    // The divider and "Refresh List" change no mapping.
    const auto last = parameter->map()->id;
    view->menu().choose (3);
    EXPECT_EQ (parameter->map()->id, last);
}

TEST_F (SelectorFixture, RefreshListReadsTheNamesAgainAndPicksTheMappedChannel)
{
    *stored = { "A" };
    const auto view = selector (3);
    EXPECT_EQ (view->selectedName(), "Select");
    *stored = { "A", "B", "C", "D" };
    // "Refresh List" is the last item, here index 2 after "A" and the divider.
    view->menu().choose (view->menu().items().size() - 1);
    // The refreshed names arrive while messages are being handled, so the test runs the message
    // loop until all four are there.
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return view->names().size() == 4; }, std::chrono::seconds (30)));
    EXPECT_EQ (view->selectedName(), "D");

    // A list that shrinks below the channel leaves the selection as it was.
    *stored = { "A" };
    view->reload();
    // Channel 3 has no entry in the shorter list, yet "D" stays selected while the menu already
    // offers only "A".
    EXPECT_EQ (view->selectedName(), "D");
    EXPECT_EQ (titles (*view), (std::vector<std::string> { "A", "---", "Refresh List" }));
}

TEST (EchoChannelSelectorNames, ComeFromTheSuiteSharedWithTheCompanion)
{
    testing::TemporaryHome home;
    // With nothing stored in the new home, the list falls back to the single name "Kick".
    EXPECT_EQ (QuorvelaEchoChannelSelector::storedNames(), Names { "Kick" });
    // Has to be written before the view is built, since the view takes its names on construction.
    UserDefaults (std::string (QuorvelaEchoChannelManager::suiteName)).setValue ("nameList", parseJson (R"(["Bass", "Lead"])"));
    auto parameter = std::make_shared<FloatValue> (0.0f);
    const ParameterSourceData map (ParameterSource::quorvelaListener, 1);
    QuorvelaEchoChannelSelector view (parameter, map);
    EXPECT_EQ (view.names(), (Names { "Bass", "Lead" }));
    EXPECT_EQ (view.selectedName(), "Lead");
}

} // namespace
} // namespace qv
