// The online account and the shared chains through the running plug-in: the start-up token
// renewal, where the session token is kept, and the shared-chain feed that the window loads
// with the explorer's actions on it.
#include "online/APIManager.h"
#include "online/AuthAPI.h"
#include "online/ChainAPI.h"
#include "online/ChainExplorerActions.h"
#include "platform/secrets/SecretStore.h"
#include "project/Chain.h"
#include "project/ChainCode.h"
#include "project/ChainPreset.h"
#include "project/SavedChainsManager.h"

#include "EditorPromptsSupport.h"
#include "support/LocalHttpServer.h"

namespace qv {
namespace {

using namespace test::prompts;

// The path as the server sees it: the base URL written to settings.json already ends in "/api", so
// each route in these tests carries that prefix.
constexpr const char* refreshPath = "/api/publicUser/refresh-token";

// Gives the user as JSON text rather than as a Json value, so that it can be spliced into larger
// literals. The id goes in unescaped, so it must hold no quotes or backslashes.
std::string user (const std::string& id)
{
    return R"({"username":"vj","email":"vj@example.com","id":")" + id + R"(","createdAt":"2024-01-01"})";
}

// Each test first sets its routes and, where it needs one, a state file, then calls start(): the
// token renewal goes out during start-up and would miss anything set later.
class OnlineApp : public ::testing::Test
{
protected:
    OnlineApp()
    {
        // A store of this test's own, so that no token from an earlier test is found. It has to be
        // in place before an instance starts and looks for one.
        installSecretStore (std::make_shared<DesktopSecretStore>());
        // Points the online service at the local server. The members are built before this body
        // runs, so the server already has its address here.
        writeText (home.applicationSupport() / "settings.json",
                   R"({"online_service_base_url": ")" + server.url ("/api") + R"("})");
    }

    ~OnlineApp() override
    {
        // The editor was made from a reference to the processor, so it goes first. The messages
        // still queued then run while the store, the server and the home folder exist.
        editor.reset();
        processor.reset();
        runFor (std::chrono::milliseconds (50));
        installSecretStore (nullptr);
    }

    // A globalState.json whose account holds the session, its token inside (as older files did).
    void writeStateWithToken (const std::string& token)
    {
        // The three closing braces end "auth", "auth_a_p_i" and the whole object. Call this before
        // start(), which is when the file is read.
        writeText (stateFile(), R"({"midi_module": {}, "auth_a_p_i": {"auth": {"exp": 1, "token": ")" + token
                                    + R"(", "user": )" + user ("u1") + "}}}");
    }

    // The processor makes its instance when first asked for it, as a host does by using it.
    void start()
    {
        processor = std::make_unique<QuorvelaAudioProcessor>();
        (void) processor->instance();
    }
    void restart()
    {
        // The home folder, the server and the installed secret store stay as they are, so a
        // session can carry over through them to the new instance.
        editor.reset();
        processor.reset();
        runFor (std::chrono::milliseconds (50));
        start();
    }

    void openEditor()
    {
        // Needs start() first, since it dereferences the processor.
        editor = std::make_unique<QuorvelaEditor> (*processor);
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    }

    GlobalState& state() { return *processor->instance().globalState(); }
    // Returns a copy, empty when signed out. An empty optional compares unequal to any text, so a
    // wait such as token() == "renewed" simply goes on while there is no session.
    std::optional<std::string> token() { const auto& auth = state().authAPI()->auth().get(); return auth ? std::optional (auth->token) : std::nullopt; }
    std::filesystem::path stateFile() const { return home.applicationSupport() / "globalState.json"; }

    // Members are destroyed in reverse order, so the home folder and the server outlive the
    // processor and the editor.
    testing::TemporaryHome home;
    testing::LocalHttpServer server;
    std::unique_ptr<QuorvelaAudioProcessor> processor;
    std::unique_ptr<QuorvelaEditor> editor;
};

TEST_F (OnlineApp, StartUpTakesAnOlderTokenOutOfTheFileAndRenewsIt)
{
    server.route (refreshPath, { 200, {}, R"({"exp":2,"refreshedToken":"renewed","user":)" + user ("u1") + "}" });
    writeStateWithToken ("from-file");
    start();

    // Read once, then the file is written again without it.
    EXPECT_EQ (readText (stateFile()).find ("from-file"), std::string::npos);
    ASSERT_TRUE (server.waitForRequests (refreshPath, 1));
    // The renewal is authorised with the old token, which shows that it was read from the file
    // before the file was rewritten.
    EXPECT_EQ (server.requests().front().header ("Authorization"), "JWT from-file");
    ASSERT_TRUE (runUntil ([&] { return token() == "renewed"; }));
    // The API object gives out the session separately from authAPI(), so the new token has to
    // arrive in both places.
    ASSERT_TRUE (runUntil ([&] { return state().quorvelaAPI()->auth() && state().quorvelaAPI()->auth()->token == "renewed"; }));

    ASSERT_TRUE (state().save());
    const auto saved = parseJson (readText (stateFile()));
    EXPECT_EQ (saved.at ("auth_a_p_i").at ("auth").at ("user").at ("id"), "u1");
    EXPECT_FALSE (saved.at ("auth_a_p_i").at ("auth").contains ("token"));
    // Searches the whole text, so a token written under some other key would be found too.
    EXPECT_EQ (readText (stateFile()).find ("renewed"), std::string::npos);
}

TEST_F (OnlineApp, NoAnswerKeepsTheSessionAnErrorAnswerSignsOut)
{
    server.route (refreshPath, { 200, {}, "", {}, false, true });
    writeStateWithToken ("kept");
    start();
    ASSERT_TRUE (server.waitForRequests (refreshPath, 1));
    // The request's arrival shows only that the renewal was sent. Once isLoading is false its
    // outcome has been handled, and the token check below means something.
    ASSERT_TRUE (runUntil ([&] { return ! state().authAPI()->state()->isLoading.get(); }));
    EXPECT_EQ (token(), "kept");

    // The next start: the token comes from the secret store, and the service refuses it.
    server.route (refreshPath, { 401, {}, R"({"errors":[{"message":"jwt expired"}]})" });
    restart();
    // The count runs on across the restart: one request from the first start and one from this
    // one.
    ASSERT_TRUE (server.waitForRequests (refreshPath, 2));
    EXPECT_EQ (server.requests().back().header ("Authorization"), "JWT kept");
    ASSERT_TRUE (runUntil ([&] { return ! token().has_value(); }));
    EXPECT_FALSE (state().quorvelaAPI()->auth().has_value());
    ASSERT_TRUE (state().save());
    EXPECT_TRUE (parseJson (readText (stateFile())).at ("auth_a_p_i").at ("auth").is_null());
}

TEST_F (OnlineApp, WithoutASecretServiceTheTokenLastsOnlyAsLongAsTheProcess)
{
    server.route (refreshPath, { 200, {}, "", {}, false, true });
    writeStateWithToken ("short-lived");
    start();
    ASSERT_TRUE (server.waitForRequests (refreshPath, 1));
    ASSERT_TRUE (runUntil ([&] { return ! state().authAPI()->state()->isLoading.get(); }));
    ASSERT_TRUE (state().save());
    EXPECT_EQ (readText (stateFile()).find ("short-lived"), std::string::npos);

    // Another instance of the same process finds it; a new process (a new store) does not.
    restart();
    // Checked without waiting, so the session has to be in place as soon as start() returns. The
    // route is unchanged, so no renewal supplies the token.
    EXPECT_EQ (token(), "short-lived");
    installSecretStore (std::make_shared<DesktopSecretStore>());
    restart();
    // Without a stored token nobody is signed in, whatever else of the account the state file
    // still keeps.
    EXPECT_FALSE (token().has_value());
}

TEST_F (OnlineApp, TheWindowLoadsTheSharedFeedAndTheExplorerSavesAndLikesAChain)
{
    const auto chain = std::make_shared<Chain>();
    // The separators in the name are deliberate: the checks at the end show that it stays whole as
    // a name but does not steer where the file goes.
    chain->setName ("Shared/../Glow");
    ChainPreset shared (chain, false, std::nullopt, false);
    // A feed entry carries its chain as text: the preset as compact JSON, compressed with LZFSE,
    // then Base64.
    const auto code = *compressToBase64 (CompressionAlgorithm::lzfse, compactJson (toJson (shared)));
    Json page = Json::object();
    page["docs"] = Json::array();
    for (const auto* id : { "c1", "c2" })
        page["docs"].push_back (Json { { "id", id }, { "code", code }, { "creator", parseJson (user ("u2")) }, { "isPublic", true } });
    page["totalDocs"] = 2;
    page["page"] = 1;
    server.route ("/api/chain", { 200, {}, page.dump() });
    server.route ("/api/chain/like", { 200, {}, R"({"success":true})" });

    start();
    EXPECT_EQ (server.requestCount ("/api/chain"), 0) << "the instance alone asks for no feed";
    openEditor();
    const auto feed = state().chainAPI();
    ASSERT_TRUE (runUntil ([&] { return feed->presets().get().size() == 2; }));
    // The preview is the second entry, c2, while the actions below work on the first, c1.
    EXPECT_EQ (feed->preview().get(), feed->presets().get()[1]);

    const auto actions = std::make_shared<ChainExplorerActions> (feed, state().savedChainsManager());
    const auto selected = feed->presets().get()[0];
    ASSERT_EQ (actions->bar (ExplorerList::published, selected).actions, std::vector { ExplorerAction::saveToMyChains });
    actions->saveToMyChains (selected);
    // One action does two things, the like on the server and the save on disk. The body check
    // reads the latest request of all, so it relies on no other request following the like.
    ASSERT_TRUE (server.waitForRequests ("/api/chain/like", 1));
    EXPECT_EQ (server.requests().back().body, R"({"id":"c1"})");
    const auto& saved = state().savedChainsManager()->savedItems().get();
    ASSERT_EQ (saved.size(), 1u);
    ASSERT_TRUE (saved.front()->localURL().has_value());
    // Joined on unchanged, the name would give chains/Shared/../Glow, whose parent path is
    // chains/Shared/.. and not chains.
    EXPECT_EQ (saved.front()->localURL()->parent_path(), home.tree() / "chains");
    EXPECT_EQ (saved.front()->chain()->name().get(), "Shared/../Glow");
}

} // namespace
} // namespace qv
