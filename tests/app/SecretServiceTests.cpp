// Where the sign-in token is kept, across processes: an instance signs in against a local mock
// of the service, and a later instance, in a new process, finds the session again only where
// a Secret Service kept the token. Each process runs on a session bus of its own with an
// unlocked gnome-keyring (dbus-run-session), or without any bus; the keyring's files live in
// the test's temporary home.
#include "support/ChildProcess.h"
#include "support/LocalHttpServer.h"
#include "support/TemporaryHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* loginPath = "/api/publicUser/login";
constexpr const char* refreshPath = "/api/publicUser/refresh-token";
constexpr const char* token = "token-kept-by-the-keyring";

std::string readText (const fs::path& file)
{
    std::ifstream in (file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> childCommand (std::vector<std::string> arguments)
{
    arguments.insert (arguments.begin(), test::buildPath (QV_SECRET_SERVICE_CHILD).string());
    return arguments;
}

// The child on a session bus of its own whose keyring is unlocked with an empty password (it is
// made so the first time, in the home's data folder).
std::vector<std::string> withKeyring (std::vector<std::string> arguments)
{
    std::vector<std::string> command { "/usr/bin/dbus-run-session", "--", "/bin/sh", "-c",
                                       "printf '\\n' | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 97; "
                                       "exec \"$0\" \"$@\"" };
    for (auto& argument : childCommand (std::move (arguments)))
        command.push_back (std::move (argument));
    return command;
}

struct Run
{
    int status = -1;
    std::string console;
};

Run run (std::vector<std::string> command)
{
    testing::ChildProcess child (std::move (command), testing::ChildProcess::Console::captured);
    EXPECT_TRUE (child.started);
    EXPECT_TRUE (child.endsWithin (60s)) << child.console();
    Run result;
    result.console = child.console();
    if (child.exitStatus.has_value() && WIFEXITED (*child.exitStatus))
        result.status = WEXITSTATUS (*child.exitStatus);
    return result;
}

class SecretService : public ::testing::Test
{
protected:
    SecretService()
    {
        // Only the buses the children start themselves.
        home.environment.set ("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        home.environment.set ("XDG_RUNTIME_DIR", (home / "run").string());
        fs::create_directories (home / "run");
        fs::permissions (home / "run", fs::perms::owner_all);
        fs::create_directories (home.applicationSupport());
        std::ofstream (home.applicationSupport() / "settings.json")
            << R"({"online_service_base_url": ")" + server.url ("/api") + R"("})";
        const std::string user = R"({"username":"vj","email":"vj@example.com","id":"u1","createdAt":"2024-01-01"})";
        server.route (loginPath, { 200, {}, R"({"exp":1900000000,"token":")" + std::string (token) + R"(","user":)" + user + "}" });
        // No answer to a renewal: the session is kept as found.
        server.route (refreshPath, { 200, {}, "", {}, false, true });
    }

    // What the renewals of the later starts sent as their authorisation.
    std::vector<std::string> renewalTokens() const
    {
        std::vector<std::string> sent;
        for (const auto& request : server.requests())
            if (request.path == refreshPath && ! request.header ("Authorization").empty())
                sent.push_back (request.header ("Authorization"));
        return sent;
    }

    testing::TemporaryHome home;
    testing::LocalHttpServer server;
};

TEST_F (SecretService, WithAnUnlockedKeyringTheTokenSurvivesARestart)
{
    const auto signedIn = run (withKeyring ({ "sign-in", "vj@example.com", "secret" }));
    ASSERT_NE (signedIn.status, 97) << "gnome-keyring could not be started: " << signedIn.console;
    ASSERT_EQ (signedIn.status, 0) << signedIn.console;
    ASSERT_EQ (server.requestCount (loginPath), 1);
    EXPECT_EQ (readText (home.applicationSupport() / "globalState.json").find (token), std::string::npos)
        << "the token is not in the state file";
    EXPECT_TRUE (fs::exists (home / ".local" / "share" / "keyrings")) << "the keyring of the home keeps it";

    // A new process, a new bus and the same keyring: the session is back with its token.
    const auto restarted = run (withKeyring ({ "start" }));
    EXPECT_EQ (restarted.status, 0) << restarted.console;
    EXPECT_EQ (renewalTokens(), std::vector<std::string> { std::string ("JWT ") + token })
        << "the restarted instance renews the session with the kept token";
}

TEST_F (SecretService, WithoutASecretServiceTheTokenDoesNotSurviveARestart)
{
    const auto signedIn = run (childCommand ({ "sign-in", "vj@example.com", "secret" }));
    ASSERT_EQ (signedIn.status, 0) << signedIn.console;
    EXPECT_EQ (readText (home.applicationSupport() / "globalState.json").find (token), std::string::npos);

    const auto restarted = run (childCommand ({ "start" }));
    EXPECT_EQ (restarted.status, 3) << restarted.console;
    EXPECT_TRUE (renewalTokens().empty());

    // Nor does a keyring that never received it.
    const auto withBus = run (withKeyring ({ "start" }));
    EXPECT_EQ (withBus.status, 3) << withBus.console;
}

} // namespace
} // namespace qv
