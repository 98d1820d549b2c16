// The version check: each time the plug-in's window appears it asks the online service for its
// global data, when a service is configured, and the answer reaches the global state on the
// message thread.
#include "online/PayloadGlobalData.h"
#include "online/UpdateManager.h"
#include "plugin/host/QuorvelaAudioProcessor.h"
#include "plugin/host/QuorvelaEditor.h"
#include "plugin/instance/PluginInstance.h"

#include "EditorPromptsSupport.h"
#include "support/LocalHttpServer.h"

#include <optional>

namespace qv {
namespace {

using namespace test::prompts;

constexpr const char* globalsPath = "/api/globals/app";

class VersionCheckTest : public ::testing::Test
{
protected:
    ~VersionCheckTest() override
    {
        editor.reset();
        processor.reset();
        runFor (std::chrono::milliseconds (50));
    }

    void writeSettings (const std::string& json) { writeText (home.applicationSupport() / "settings.json", json); }

    void makeProcessor()
    {
        processor = std::make_unique<QuorvelaAudioProcessor>();
        // Where and on which thread each answer lands.
        watch = state().globalData().subscribe ([this] (const std::optional<PayloadGlobalData>& data)
        {
            ++assignments;
            assignedOnMessageThread = assignedOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            latest = data.has_value() ? data->latestVersionString : std::nullopt;
        });
    }

    // Opens the plug-in's window, as a host does when the person asks for it.
    void openEditor()
    {
        editor = std::make_unique<QuorvelaEditor> (*processor);
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        runFor (std::chrono::milliseconds (50));
    }

    void closeEditor()
    {
        editor.reset();
        runFor (std::chrono::milliseconds (50));
    }

    GlobalState& state() { return *processor->instance().globalState(); }

    testing::TemporaryHome home;
    testing::LocalHttpServer server;
    std::unique_ptr<QuorvelaAudioProcessor> processor;
    std::unique_ptr<QuorvelaEditor> editor;
    Subscription watch;
    int assignments = 0;
    bool assignedOnMessageThread = true;
    std::optional<std::string> latest;
};

TEST_F (VersionCheckTest, EachAppearanceOfTheWindowAsksOnceAndTheAnswerReachesTheStateOnTheMessageThread)
{
    server.route (globalsPath, { 200, { { "Content-Type", "application/json" } },
                                 R"({"latestVersionString":"9.1","minVersionString":"1.0","releaseNotes":"Faster"})" });
    writeSettings (R"({"online_service_base_url": ")" + server.url ("/api") + R"("})");
    makeProcessor();
    runFor (std::chrono::milliseconds (50));
    EXPECT_EQ (server.requestCount (globalsPath), 0) << "the instance alone asks for no global data";

    openEditor();
    ASSERT_TRUE (server.waitForRequests (globalsPath, 1));
    ASSERT_TRUE (runUntil ([&] { return assignments == 1; }));
    EXPECT_EQ (latest, "9.1");
    EXPECT_TRUE (assignedOnMessageThread);
    const auto& update = state().updateManager()->updateData.get();
    ASSERT_TRUE (update.has_value()) << "the update state gets the same record";
    EXPECT_EQ (update->releaseNotes, "Faster");

    // The window closes and opens again: a second appearance, a second request.
    closeEditor();
    server.route (globalsPath, { 200, {}, R"({"latestVersionString":"9.2"})" });
    openEditor();
    ASSERT_TRUE (server.waitForRequests (globalsPath, 2));
    ASSERT_TRUE (runUntil ([&] { return assignments == 2; }));
    EXPECT_EQ (latest, "9.2");
    EXPECT_TRUE (assignedOnMessageThread);
    EXPECT_EQ (server.requestCount (globalsPath), 2);
    // Besides, only the session's token is renewed, once per start, and the shared-chain feed
    // is asked for (again on each appearance while it holds no chains).
    EXPECT_EQ (server.requestCount ("/api/publicUser/refresh-token"), 1);
    ASSERT_TRUE (server.waitForRequests ("/api/chain", 1));
    for (const auto& request : server.requests())
        EXPECT_TRUE (request.path == globalsPath || request.path == "/api/publicUser/refresh-token" || request.path == "/api/chain")
            << request.path;
}

TEST_F (VersionCheckTest, WithNoServiceBaseURLNothingIsAsked)
{
    // Another service's address is set, the online service's is not.
    server.route (globalsPath, { 200, {}, R"({"latestVersionString":"9.1"})" });
    writeSettings (R"({"gif_service_base_url": ")" + server.url ("/v1/gifs") + R"("})");
    makeProcessor();
    openEditor();
    closeEditor();
    openEditor();
    runFor (std::chrono::milliseconds (300));
    EXPECT_EQ (server.totalRequests(), 0);
    EXPECT_EQ (assignments, 0);
    EXPECT_FALSE (state().globalData().get().has_value());
}

} // namespace
} // namespace qv
