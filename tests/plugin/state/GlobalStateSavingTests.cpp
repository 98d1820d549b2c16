/*
 * Checks how the global state is saved to its file and how the online service's data reaches the
 * update manager. The saving tests write a good file first where a later save or setter is to
 * fail, then compare the file's text before and after. The data tests assign a value by hand or
 * fetch it from a local HTTP server, and read it back from both the state and its update manager.
 * Where a base URL is wanted, settings.json is written before the state is created. Fetched
 * answers arrive through the main queue, so those tests pump it.
 */
#include "GlobalStateTestSupport.h"

#include "online/APIManager.h"
#include "online/PayloadGlobalData.h"
#include "online/UpdateManager.h"
#include "platform/files/FileError.h"
#include "project/Chain.h"
#include "platform/files/UnreadableBackup.h"
#include "support/JsonKeys.h"
#include "support/LocalHttpServer.h"

#include <csignal>
#include <sys/resource.h>

#include <chrono>
#include <limits>
#include <memory>
#include <stdexcept>

namespace qv::test {
namespace {

using namespace std::chrono_literals;

using SavingState = GlobalStateFileTest;

// Lowers the largest file this process may write, and puts the limit back afterwards. The signal
// that exceeding it raises is ignored, so the write fails with an error instead.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        // Ignored before the limit drops, because the default action of SIGXFSZ ends the process.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit lowered = previous;
        // The hard limit keeps its value: a process without privileges that lowered it could not
        // raise the soft limit back.
        lowered.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &lowered);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        // Comes after the limit is restored, so the old handler is not back while writes are still
        // limited.
        std::signal (SIGXFSZ, previousHandler);
    }

    // A copy's destructor would restore the limit and the handler a second time, possibly while
    // the first object still needs them lowered.
    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

TEST_F (SavingState, AFailedWriteIsReportedAndLeavesThePreviousFileWhole)
{
    const auto state = GlobalState::create();
    ASSERT_TRUE (state->save());
    const auto before = stateText();

    // Room for the console lines the test captures into a file, not for the state.
    constexpr rlim_t limitBytes = 600;
    // If the state fitted into 600 bytes, the save below would succeed and the test would show
    // nothing.
    ASSERT_GT (before.size(), limitBytes);

    // Differs from the fresh 0.125, so the last lines can tell a new file from the old one. Both
    // are exact in binary, so comparing them with == holds.
    state->setUiUpdateInterval (0.25);
    bool saved = true;
    std::string printed;
    {
        // The limit covers the whole process, so it lasts for this one save and is lifted before
        // the checks print or save again.
        const FileSizeLimit limit (limitBytes);
        printed = printedBy ([&] { saved = state->save(); });
    }

    EXPECT_FALSE (saved);
    EXPECT_TRUE (printedLine (printed, "[GLOBALSTATE] Failed to save")) << printed;
    EXPECT_NE (printed.find (stateFile().string()), std::string::npos) << printed;
    EXPECT_EQ (stateText(), before);
    EXPECT_TRUE (otherFiles().empty()) << "no temporary file is left behind";

    // The same state saves once there is room: the failure left the changed interval in memory and
    // does not block later saves.
    EXPECT_TRUE (state->save());
    EXPECT_EQ (savedState()["ui_update_interval"], 0.25);
}

TEST_F (SavingState, SettingThePresetsSavesAtOnce)
{
    const auto state = GlobalState::create();
    auto chain = std::make_shared<Chain>();
    chain->setName ("Night Drive");

    state->setSavedPresets ({ chain });

    // No save() was called, so the record read here can only come from the setter.
    const auto presets = savedState()["saved_presets"];
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets[0]["name"], "Night Drive");
}

TEST_F (SavingState, RefusesValuesThatCouldNeverBeWritten)
{
    const auto state = GlobalState::create();
    ASSERT_TRUE (state->save());
    const auto before = stateText();

    // One null refuses the whole list: the good chain before it is not kept either.
    EXPECT_THROW (state->setSavedPresets ({ std::make_shared<Chain>(), nullptr }), std::invalid_argument);
    // JSON has no number for infinity.
    EXPECT_THROW (state->setUiUpdateInterval (std::numeric_limits<double>::infinity()), std::invalid_argument);

    EXPECT_TRUE (state->savedPresets().get().empty());
    EXPECT_EQ (state->uiUpdateInterval(), 0.125);
    EXPECT_EQ (stateText(), before);
}

//==============================================================================
using SharedData = GlobalStateFileTest;

TEST_F (SharedData, GlobalDataReachesTheUpdateManagerWithEveryAssignment)
{
    const auto state = GlobalState::create();
    int announced = 0;
    const auto subscription = state->globalData().subscribe ([&] (const auto&) { ++announced; });

    PayloadGlobalData data;
    // Far above the running version, so the update manager must report an update.
    data.latestVersionString = "999.0";
    state->setGlobalData (data);
    EXPECT_EQ (state->globalData().get(), data);
    EXPECT_EQ (state->updateManager()->updateData.get(), data);
    EXPECT_TRUE (state->updateManager()->flags().updateAvailable);

    state->setGlobalData (std::nullopt);
    EXPECT_FALSE (state->updateManager()->updateData.get().has_value());
    EXPECT_FALSE (state->updateManager()->flags().updateAvailable);
    // Two assignments give two calls: subscribing does not announce the current value, and
    // clearing counts as an assignment.
    EXPECT_EQ (announced, 2);
}

TEST_F (SharedData, WithoutAServiceBaseURLNothingIsFetched)
{
    const auto state = GlobalState::create();
    ASSERT_TRUE (state->quorvelaAPI()->baseURL().empty());
    PayloadGlobalData earlier;
    earlier.releaseNotes = "kept";
    // With data already in place, a fetch that cleared or replaced it would show.
    state->setGlobalData (earlier);

    state->fetchGlobalData();
    // The condition is never true, so the queue runs for the full 200 ms and a stray answer has
    // time to arrive.
    MainQueue::shared().pumpUntil ([] { return false; }, 200ms);

    EXPECT_EQ (state->globalData().get(), earlier);
}

TEST_F (SharedData, TheServiceClientTakesTheBaseURLSetting)
{
    writeFileAtomically (home.applicationSupport() / "settings.json",
                         R"({"online_service_base_url": "http://127.0.0.1:9/api"})");
    EXPECT_EQ (GlobalState::create()->quorvelaAPI()->baseURL(), "http://127.0.0.1:9/api");
}

TEST_F (SharedData, AFetchedAnswerIsAssignedOnTheMainQueueAndReachesTheUpdateManager)
{
    const auto answer = [] (std::string body) {
        testing::LocalHttpServer::Response response;
        response.body = std::move (body);
        return response;
    };
    testing::LocalHttpServer server;
    // The path is the base URL's "/api" followed by what the client asks for, "globals/app".
    server.route ("/api/globals/app", answer (R"({"latestVersionString": "999.0", "minVersionString": "0.0.1"})"));
    writeFileAtomically (home.applicationSupport() / "settings.json",
                         R"({"online_service_base_url": ")" + server.url ("/api") + R"("})");
    const auto state = GlobalState::create();

    state->fetchGlobalData();
    // The answer is assigned by the main queue, so nothing changes until it is pumped; 20 s is the
    // longest wait.
    ASSERT_TRUE (MainQueue::shared().pumpUntil ([&] { return state->globalData().get().has_value(); }, 20s));
    EXPECT_EQ (state->globalData().get()->latestVersionString, "999.0");
    EXPECT_EQ (state->updateManager()->updateData.get(), state->globalData().get());
    EXPECT_TRUE (state->updateManager()->flags().updateAvailable);
    // The least version, 0.0.1, lies below the running one, so an update is offered without
    // locking.
    EXPECT_FALSE (state->updateManager()->flags().lockedVersion);

    // The service's error record replaces it with none.
    server.route ("/api/globals/app", answer (R"({"errors": [{"message": "maintenance"}]})"));
    state->fetchGlobalData();
    // The first answer is still in place when this wait starts, so it ends only once the second
    // has been handled.
    ASSERT_TRUE (MainQueue::shared().pumpUntil ([&] { return ! state->globalData().get().has_value(); }, 20s));
    EXPECT_FALSE (state->updateManager()->updateData.get().has_value());
}

} // namespace
} // namespace qv::test
