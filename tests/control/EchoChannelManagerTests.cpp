// The defaults suite shared with the companion sender.

#include "control/QuorvelaEchoChannelManager.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Writes lists through the manager under a temporary home and reads them back from its defaults.
// It then stores names through a second UserDefaults object of the same suite, to show that the
// manager picks up what another writer saved.
TEST (EchoChannelSettings, NamesFallBackToKickAndListsAreWrittenApart)
{
    testing::TemporaryHome home;
    QuorvelaEchoChannelManager manager;
    EXPECT_EQ (manager.channelNames(), std::vector<std::string> { "Kick" });

    ASSERT_TRUE (manager.setValues ({ 1.0f, 0.5f }, QuorvelaEchoChannelManager::Key::fall));
    ASSERT_TRUE (manager.setValues ({ 0.1f }, QuorvelaEchoChannelManager::Key::gain));
    // The longer second write replaces the stored list instead of adding to it: gain reads back as
    // 0.2, 0.3, without the earlier 0.1, and fall keeps its own two values.
    ASSERT_TRUE (manager.setValues ({ 0.2f, 0.3f }, QuorvelaEchoChannelManager::Key::gain));
    const auto floats = [&] (const char* key)
    {
        std::vector<float> list;
        for (const auto& value : manager.defaults().value (key).value_or (Json::array()))
            list.push_back (value.get<float>());
        return list;
    };
    EXPECT_EQ (floats ("gain"), (std::vector<float> { 0.2f, 0.3f }));
    EXPECT_EQ (floats ("fall"), (std::vector<float> { 1.0f, 0.5f }));
    EXPECT_FALSE (manager.defaults().value ("rise").has_value());

    // The companion's names, from the suite's file under the configuration folder.
    ASSERT_TRUE (manager.defaults().file().string().starts_with (home.applicationSupport().string()));
    UserDefaults (std::string (QuorvelaEchoChannelManager::suiteName)).setValue ("nameList", parseJson (R"(["Kick", "Snare"])"));
    EXPECT_EQ (manager.channelNames(), (std::vector<std::string> { "Kick", "Snare" }));
}

} // namespace
} // namespace qv
