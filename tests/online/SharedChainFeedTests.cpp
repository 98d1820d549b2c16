/*
 * Drives the shared chain feed and the explorer's actions end to end: a mock service answers over
 * local HTTP, and the resulting lists, saved files and sent requests are checked. Completions of
 * requests arrive through the main queue, which a test must pump itself, so such calls are
 * followed by waitFor on a flag set in the callback. SharedChainFeed links the feed to the client;
 * ExplorerActions adds a manager of saved chains and the actions that join it to the feed. The
 * session held by the one client decides what can be published and whose chain counts as the
 * user's own.
 */
#include "online/APIManager.h"
#include "online/ChainAPI.h"
#include "online/ChainExplorerActions.h"
#include "platform/coding/Base64.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/files/AtomicFile.h"
#include "project/ChainCode.h"
#include "project/ChainPresetFiles.h"
#include "project/SavedChainsManager.h"

#include "ServiceMock.h"
#include "project/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using testing::LocalHttpServer;
namespace Bodies = testing::ServiceBodies;

constexpr std::chrono::seconds patience { 30 };
constexpr const char* feedPath = "/api/chain";

// Packs a preset the way the feed reads it: compact JSON, compressed with LZFSE, then Base64.
std::string chainCode (const ChainPreset& preset)
{
    return *compressToBase64 (CompressionAlgorithm::lzfse, compactJson (toJson (preset)));
}

// One record of the feed, its code as given (a JSON string's contents).
std::string record (const std::string& id, const std::string& code, const std::string& creator = "u2",
                    const std::string& likes = "")
{
    Json json = Json::object();
    json["id"] = id;
    json["code"] = code;
    json["creator"] = parseJson (Bodies::user (creator));
    json["isPublic"] = true;
    // likes is JSON text such as [{"userId":"a"}]; left empty, the key is missing from the record,
    // not an empty list.
    if (! likes.empty())
        json["likes"] = parseJson (likes);
    return json.dump();
}

// Joins finished records into one page, so two records give totalDocs 2. Both totalDocs and page
// must be there, or the page is refused when read.
std::string page (const std::vector<std::string>& records)
{
    std::string docs;
    for (const auto& each : records)
        docs += (docs.empty() ? "" : ",") + each;
    return R"({"docs":[)" + docs + R"(],"totalDocs":)" + std::to_string (records.size()) + R"(,"page":1})";
}

struct SharedChainFeed : ::testing::Test
{
    SharedChainFeed() { feed->link (api); }

    void signIn (const std::string& userId = "u1") { api->setAuth (decodeJsonText<PayloadAuth> (Bodies::auth ("tok", userId))); }

    // Takes the flag by reference because the callback sets it while the queue is being pumped
    // here; a copy would stay false until the time runs out.
    bool waitFor (const bool& flag) { return queue.pumpUntil ([&] { return flag; }, patience); }

    void load()
    {
        bool done = false;
        feed->reloadFeed ([&] { done = true; });
        ASSERT_TRUE (waitFor (done));
    }

    // Member order matters: api takes its URL from server and feed is built on queue, so each
    // follows what it needs, and destruction runs the other way round.
    test::TemporaryDocuments home;
    LocalHttpServer server;
    MainQueue queue;
    std::shared_ptr<APIManager> api = std::make_shared<APIManager> (testing::serviceBaseURL (server));
    std::shared_ptr<ChainAPI> feed = std::make_shared<ChainAPI> (queue);
};

TEST_F (SharedChainFeed, APageGivesOnePresetPerReadableCodeWithItsRemoteData)
{
    const auto shared = std::make_shared<ChainPreset> (test::namedChain ("Glow", 2), true, std::nullopt, false);
    const auto plain = test::namedChain ("Plain");
    // Valid Base64 but no LZFSE stream, so it gets past the first step and fails in the second,
    // while c3 fails at Base64 already.
    std::string notLzfse = base64Encode (std::string ("this is no compressed stream"));
    server.route (feedPath, { 200, {}, page ({
        record ("c1", chainCode (*shared), "u2", R"([{"userId":"a"},{"userId":"b"}])"),
        record ("c2", plain->transferText()),
        record ("c3", "not base64 !"),
        record ("c4", notLzfse),
    }) });

    ::testing::internal::CaptureStderr();
    load();
    const auto printed = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ (server.requests().back().target, "/api/chain?limit=50&depth=1");
    // All four records are kept though only two give presets, so an index into one list can't be
    // relied on for the other.
    EXPECT_EQ (feed->payloadData().size(), 4u);
    const auto& presets = feed->presets().get();
    ASSERT_EQ (presets.size(), 2u);
    EXPECT_EQ (presets[0]->chain()->name().get(), "Glow");
    EXPECT_TRUE (presets[0]->isFeedback().get());
    ASSERT_TRUE (presets[0]->remoteData().has_value());
    EXPECT_EQ (presets[0]->remoteData()->id, "c1");
    EXPECT_EQ (presets[0]->remoteData()->creator, (UserMinimal { "ana", "u2" }));
    EXPECT_EQ (presets[0]->remoteData()->likes, (std::vector<std::string> { "a", "b" }));
    EXPECT_FALSE (presets[1]->isFeedback().get()) << "a plain chain gets the default flags";
    EXPECT_TRUE (presets[1]->remoteData()->likes.empty());
    // A code that can't be decompressed is reported on stderr and skipped; the load still
    // completes.
    EXPECT_NE (printed.find ("Decompression error: "), std::string::npos) << printed;

    // Two presets after a fresh start: the preview is never the first.
    EXPECT_EQ (feed->currentIndex().get(), 1);
    EXPECT_EQ (feed->preview().get(), presets[1]);
}

TEST_F (SharedChainFeed, TheFeedLoadsOnceAndABadPageLeavesTheListAsItWas)
{
    const auto one = std::make_shared<ChainPreset> (test::namedChain ("One"), false, std::nullopt, false);
    server.route (feedPath, { 200, {}, page ({ record ("c1", chainCode (*one)) }) });
    bool done = false;
    feed->loadFeed ([&] { done = true; });
    ASSERT_TRUE (waitFor (done));
    ASSERT_EQ (feed->presets().get().size(), 1u);
    EXPECT_EQ (feed->preview().get(), nullptr) << "a single preset gets no preview";

    // Still true from the first load; without the reset waitFor would return at once and prove
    // nothing about the second callback.
    done = false;
    feed->loadFeed ([&] { done = true; });
    EXPECT_TRUE (waitFor (done));
    EXPECT_EQ (server.requestCount (feedPath), 1) << "presets are held: nothing is asked";

    // An error record, a page without totalDocs and page, and a body that isn't JSON. load() asks
    // again even though a preset is held, and its callback runs for each of them.
    for (const char* body : { R"({"errors":[{"message":"down"}]})", R"({"docs":[]})", "<html>" })
    {
        server.route (feedPath, { 500, {}, body });
        load();
        EXPECT_EQ (feed->presets().get().size(), 1u) << body;
    }
}

TEST_F (SharedChainFeed, APageHoldsAtMostTheRecordsAskedFor)
{
    const auto one = std::make_shared<ChainPreset> (test::namedChain ("One"), false, std::nullopt, false);
    const auto code = chainCode (*one);
    std::vector<std::string> records;
    // The server ignores the limit in the query and sends 60 records, so the client has to cut the
    // page itself.
    for (int i = 0; i < 60; ++i)
        records.push_back (record ("c" + std::to_string (i), code));
    server.route (feedPath, { 200, {}, page (records) });
    load();
    EXPECT_EQ (feed->payloadData().size(), ChainAPI::pageSize);
    EXPECT_EQ (feed->presets().get().size(), ChainAPI::pageSize);
}

TEST_F (SharedChainFeed, PublishingSendsTheChainCodeOfTheSignedInAccount)
{
    const auto preset = std::make_shared<ChainPreset> (test::namedChain ("Mine"), false, std::nullopt, false);
    bool done = false;
    std::optional<PayloadChain> created;
    feed->publishChain (preset, [&] (std::optional<PayloadChain> got) { created = got; done = true; });
    // Checked without pumping the queue: when signed out, the callback runs before publishChain
    // returns.
    EXPECT_TRUE (done) << "signed out: nothing is sent";
    EXPECT_EQ (server.totalRequests(), 0);

    signIn ("u1");
    server.route (feedPath, { 200, {}, R"({"message":"ok","doc":)" + record ("new1", "x", "u1") + "}" });
    done = false;
    feed->publishChain (preset, [&] (std::optional<PayloadChain> got) { created = got; done = true; });
    ASSERT_TRUE (waitFor (done));
    ASSERT_TRUE (created.has_value());
    EXPECT_EQ (created->id, "new1");

    const auto sent = server.requests().back();
    EXPECT_EQ (sent.method, "POST");
    EXPECT_EQ (sent.header ("Authorization"), "JWT tok");
    const auto body = parseJson (sent.body);
    EXPECT_EQ (body.at ("name"), "Mine");
    EXPECT_EQ (body.at ("creator"), "u1");
    EXPECT_EQ (body.at ("isPublic"), true);
    // Undoes the packing to look inside: the code holds the whole preset, with the chain under its
    // own key.
    const auto unpacked = decompressFromBase64 (CompressionAlgorithm::lzfse, body.at ("code").get<std::string>());
    ASSERT_TRUE (unpacked.has_value());
    EXPECT_EQ (parseJson (*unpacked).at ("chain").at ("name"), "Mine");
    EXPECT_EQ (sent.body.find ("\\/"), std::string::npos) << "slashes are never escaped";
}

struct ExplorerActions : SharedChainFeed
{
    ExplorerActions()
    {
        // The saved list shows chains, not layers.
        local->setIsLayer (false);
        local->loadSavedChains();
    }

    // Saves the preset to a file, reloads the list and returns the manager's own instance, which
    // has the localURL that fileText() needs. Names should be unique within a test, as the first
    // match wins; the result is null if none matches.
    std::shared_ptr<ChainPreset> savedChain (const std::string& name)
    {
        ChainPresetFiles::saveChainPreset (ChainPreset (test::namedChain (name), false, std::nullopt, false), std::nullopt);
        local->loadSavedChains();
        for (const auto& preset : local->savedItems().get())
            if (preset->chain()->name().get() == name)
                return preset;
        return nullptr;
    }

    std::string fileText (const ChainPreset& preset) const { return readWholeFile (*preset.localURL()); }

    std::shared_ptr<SavedChainsManager> local = std::make_shared<SavedChainsManager>();
    std::shared_ptr<ChainExplorerActions> actions = std::make_shared<ChainExplorerActions> (feed, local);
};

TEST_F (ExplorerActions, ASavedChainIsPublishedThenUnpublishedOnlyWhenTheServiceConfirms)
{
    signIn ("u1");
    auto preset = savedChain ("Mine");
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (actions->bar (ExplorerList::saved, preset), (ExplorerBar { false, { ExplorerAction::publish, ExplorerAction::deleteSaved } }));

    server.route (feedPath, { 200, {}, R"({"message":"ok","doc":)" + record ("pub1", "x", "u1") + "}" });
    bool done = false;
    actions->publish (preset, [&] { done = true; });
    // Progress shows as soon as publish returns. The answer can't have ended it yet, as it is
    // handled only when waitFor pumps the queue.
    EXPECT_TRUE (actions->bar (ExplorerList::saved, preset).progress);
    ASSERT_TRUE (waitFor (done));
    EXPECT_EQ (preset->publishedId().get(), "pub1");
    // The id is written to the file as well, so it survives a reload of the list.
    EXPECT_NE (fileText (*preset).find ("pub1"), std::string::npos);
    EXPECT_EQ (actions->bar (ExplorerList::saved, preset),
               (ExplorerBar { false, { ExplorerAction::update, ExplorerAction::unpublishSaved, ExplorerAction::deleteSaved } }));

    // A refused deletion leaves the chain published here too.
    server.route ("/api/chain/pub1", { 200, {}, Bodies::errors ("not yours") });
    done = false;
    actions->unpublishSaved (preset, [&] { done = true; });
    ASSERT_TRUE (waitFor (done));
    EXPECT_EQ (server.requestCount ("/api/chain/pub1"), 1);
    // Loaded from disk again, so the check covers the file the manager now lists and not just the
    // preset held above.
    local->loadSavedChains();
    EXPECT_NE (fileText (*local->savedItems().get().front()).find ("pub1"), std::string::npos);

    server.route ("/api/chain/pub1", { 200, {}, "true" });
    done = false;
    actions->unpublishSaved (local->savedItems().get().front(), [&] { done = true; });
    ASSERT_TRUE (waitFor (done));
    // feedPath still answers with the creation envelope from above, which is no page; the action
    // completes regardless, and its last request is the feed's.
    EXPECT_EQ (server.requests().back().path, feedPath) << "the feed is read again";
    const auto after = local->savedItems().get().front();
    EXPECT_FALSE (after->publishedId().get().has_value());
    EXPECT_EQ (fileText (*after).find ("pub1"), std::string::npos);
}

TEST_F (ExplorerActions, APublishedChainIsSavedWithALikeUnlessItIsTheUsersOwn)
{
    // The slashes and dots would lead out of the chains folder if the name were used unchanged as
    // a file name.
    const auto shared = std::make_shared<ChainPreset> (test::namedChain ("Their/../Chain"), false, std::nullopt, false);
    server.route (feedPath, { 200, {}, page ({ record ("c1", chainCode (*shared), "u2"), record ("c2", chainCode (*shared), "u1") }) });
    load();
    const auto& presets = feed->presets().get();
    ASSERT_EQ (presets.size(), 2u);
    const auto& theirs = presets[0];
    const auto& own = presets[1];

    signIn ("u1");
    EXPECT_EQ (actions->bar (ExplorerList::published, own).actions, std::vector { ExplorerAction::unpublishOwn });
    EXPECT_EQ (actions->bar (ExplorerList::published, theirs).actions, std::vector { ExplorerAction::saveToMyChains });

    // Saving twice is allowed: each call writes a further copy and sends a further like, while the
    // bar shows the chain as saved.
    actions->saveToMyChains (theirs);
    actions->saveToMyChains (theirs);
    EXPECT_EQ (actions->bar (ExplorerList::published, theirs).actions, std::vector { ExplorerAction::savedToMyChains });
    // saveToMyChains takes no callback to wait for, so the server's count is watched instead.
    ASSERT_TRUE (server.waitForRequests ("/api/chain/like", 2));
    EXPECT_EQ (server.requests().back().body, R"({"id":"c1"})");

    // Two copies in the chains folder, each one file named from the chain, neither escaping it.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator (home.chains()))
        files.push_back (entry.path());
    ASSERT_EQ (files.size(), 2u);
    EXPECT_NE (files[0].filename(), files[1].filename());
    for (const auto& file : files)
        EXPECT_EQ (file.parent_path(), home.chains());

    // The saved mark lasts only until the selection changes; after that the chain can be saved
    // again.
    actions->publishedSelectionChanged();
    EXPECT_EQ (actions->bar (ExplorerList::published, theirs).actions, std::vector { ExplorerAction::saveToMyChains });

    // Signed out, the user's own chain is one like any other.
    api->setAuth (std::nullopt);
    EXPECT_EQ (actions->bar (ExplorerList::published, own).actions, std::vector { ExplorerAction::saveToMyChains });
}

} // namespace
} // namespace qv
