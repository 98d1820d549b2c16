/*
 * Checks the shader list against a local HTTP server whose routes each test sets. Row 0 is the
 * site search, row 1 the maker's account, and added accounts follow from row 2. Selecting a row
 * asks the server, the answer comes back through the main queue, and the visible items are then
 * filtered and sorted from it. Tests therefore pump the queue until a condition holds, and use
 * held answers to fix the order in which things happen.
 */
#include "library/ISFSourceManager.h"

#include "platform/coding/CodingPath.h"
#include "platform/settings/UserDefaults.h"
#include "render/chain/VideoEffect.h"
#include "render/wrapper/ISFSceneWrapper.h"

#include "ShaderSiteFixtures.h"
#include "support/LocalHttpServer.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qv::test {
namespace {

using testing::LocalHttpServer;
using namespace std::chrono_literals;

// Runs posted work on the test's own thread until the condition holds or 30 seconds pass. Sleeping
// would not do, as answers are delivered by that queue.
bool waitUntil (const std::function<bool()>& done)
{
    return MainQueue::shared().pumpUntil (done, 30s);
}

std::vector<std::string> titles (const std::vector<ISFShaderResponse>& shaders)
{
    std::vector<std::string> result;
    for (const auto& shader : shaders)
        result.push_back (shader.title());
    return result;
}

LocalHttpServer::Response answer (const std::vector<ShaderFixture>& shaders)
{
    return { 200, {}, siteAnswer (shaders) };
}

// The server receives the request but keeps the answer back until release(), so a test can act
// while the request is still running.
LocalHttpServer::Response heldAnswer (const std::vector<ShaderFixture>& shaders)
{
    auto response = answer (shaders);
    response.hold = true;
    return response;
}

class ShaderLibrary : public ::testing::Test
{
protected:
    ~ShaderLibrary() override
    {
        // Held answers are let go first, so no request still waits for one when the manager goes.
        // The pump then runs leftover work while the server and the home exist.
        server.release();
        manager.reset();
        MainQueue::shared().pump();
    }

    // Sends requests to the local server and brings results back on the queue that the tests pump.
    ISFSourceManager::Setup setup()
    {
        return { server.url(), "https://images.example/image/upload/", nullptr, &MainQueue::shared() };
    }

    // Unlike create(), decoding starts a request for the selected row by itself, so routes have to
    // be set before this call.
    std::shared_ptr<ISFSourceManager> decoded (const std::string& record)
    {
        return ISFSourceManager::decode (parseJson (record), CodingPath {}, setup());
    }

    // Runs what the start-up task and the selection posted.
    void settle() { MainQueue::shared().pump(); }

    testing::TemporaryHome home;
    LocalHttpServer server;
    // Empty until the test makes one, which leaves time to set routes and stored settings first.
    std::shared_ptr<ISFSourceManager> manager;
};

// Row 1 is selected even while there are no rows. Reloading builds the rows but sends no request
// here.
TEST_F (ShaderLibrary, AFreshManagerHasNoRowsUntilReloadAndAsksNothing)
{
    manager = ISFSourceManager::create (setup());
    settle();
    EXPECT_TRUE (manager->sources().empty());
    EXPECT_TRUE (manager->items().get().empty());
    EXPECT_EQ (manager->selectedSourceIndex(), 1);

    manager->addUsername ("vidvox");
    manager->reload();
    settle();

    // The search row is labelled with the site's host name; account rows carry an "@" that the
    // stored names don't have.
    EXPECT_EQ (manager->sourceTexts().get(), (std::vector<std::string> { "127.0.0.1", "@tessellum-studio", "@vidvox" }));
    EXPECT_EQ (manager->selectedSourceIndex(), 1);
    EXPECT_EQ (server.totalRequests(), 0);
    EXPECT_EQ (manager->encode(), parseJson (R"({"added_usernames": ["vidvox"], "selected_source_index": 1})"));
}

TEST_F (ShaderLibrary, ADecodedManagerFetchesTheSelectedAccountNewestLast)
{
    // Listed oldest first, as the site sends them; the third is a filter and not a generator.
    server.route ("/api/b/profile", answer ({ { "1", "First", "2021" }, { "2", "Second", "2022" }, { "3", "Filter", "2023", "", {}, {}, filterSource() } }));

    // Rows are host, maker, a, b, so index 3 means account b.
    manager = decoded (R"({"added_usernames": ["a", "b"], "selected_source_index": 3})");
    // Two and not three, because the manager starts out listing generators and leaves the filter
    // out.
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().size() == 2; }));

    EXPECT_EQ (server.requestCount ("/api/b/profile"), 1);
    EXPECT_EQ (titles (manager->profileResults()), (std::vector<std::string> { "Filter", "Second", "First" })) << "reversed";
    EXPECT_EQ (titles (manager->items().get()), (std::vector<std::string> { "Second", "First" })) << "generators, newest first";
    // The items change at once, without pumping: both lists are drawn from the answer already
    // held.
    manager->setIsLayer (false);
    EXPECT_EQ (titles (manager->items().get()), (std::vector<std::string> { "Filter" }));
}

TEST_F (ShaderLibrary, AStoredIndexOutsideTheRowsKeepsTheMakersRow)
{
    server.route ("/api/tessellum-studio/profile", answer ({ { "1", "Maker" } }));
    // Two accounts give rows 0 to 3, so 7 is out of range and the selection falls back to row 1.
    // The unknown member is ignored and not written back.
    manager = decoded (R"({"added_usernames": ["a", "b"], "selected_source_index": 7, "future": 1})");
    ASSERT_TRUE (waitUntil ([&] { return ! manager->items().get().empty(); }));
    EXPECT_EQ (manager->selectedSourceIndex(), 1);
    EXPECT_EQ (manager->encode(), parseJson (R"({"added_usernames": ["a", "b"], "selected_source_index": 1})"));
}

TEST_F (ShaderLibrary, MembersOfTheWrongTypeArePassedOver)
{
    // Wrong members fall back to their defaults one by one, while a record that is no object at
    // all throws.
    manager = decoded (R"({"added_usernames": [1, 2], "selected_source_index": "two"})");
    EXPECT_TRUE (manager->addedUsernames().empty());
    EXPECT_EQ (manager->selectedSourceIndex(), 1);
    EXPECT_THROW (decoded ("[]"), DecodingError);
}

struct GeneratorCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    const char* type;
    std::string fragment;
    bool generator;
};

class ShaderKinds : public ::testing::TestWithParam<GeneratorCase>
{
};

// The type "generator" settles it alone. With an empty type or "filter" the fragment text decides:
// an image input declared inside a closed block comment makes the shader a filter, and anything
// else leaves it a generator.
TEST_P (ShaderKinds, AShaderIsAGeneratorUnlessItsCommentDeclaresAnImageInput)
{
    ShaderFixture fixture { "1", "One" };
    fixture.shaderType = GetParam().type;
    fixture.fragment = GetParam().fragment;
    const auto shader = JsonCoder<ISFShaderResponse>::decode (shaderRecord (fixture), CodingPath {});
    EXPECT_EQ (ISFSourceManager::isGenerator (shader), GetParam().generator);
}

// The edge cases are in the text search: blanks around the colon don't matter, a line comment
// doesn't count, and a block comment that never closes counts as none. A filter whose only input
// is a float is therefore listed as a generator.
INSTANTIATE_TEST_SUITE_P (Sources, ShaderKinds, ::testing::Values (
    GeneratorCase { "UntypedWithImageInput", "", filterSource(), false },
    GeneratorCase { "GeneratorWhateverItsSource", "generator", filterSource(), true },
    GeneratorCase { "FilterWithoutImageInput", "filter", "/*{\"INPUTS\": [{\"TYPE\": \"float\"}]}*/ void main() {}", true },
    GeneratorCase { "ImageInputOutsideAComment", "filter", "void main() {} // \"TYPE\": \"image\"", true },
    GeneratorCase { "NoBlanksAroundTheColon", "filter", "/*{\"TYPE\":\"image\"}*/", false },
    GeneratorCase { "UnclosedComment", "filter", "/*{\"TYPE\": \"image\"}", true }),
    [] (const auto& each) { return std::string (each.param.name); });

TEST_F (ShaderLibrary, SortsByTheStoredKeyStablyAndListsCategories)
{
    // Stored before the manager is made, so the sort key comes from the settings and not from a
    // call to setSort().
    UserDefaults::standard().setValue ("isfSort", "category");
    // The site's order reversed is PublicA, PublicAPrivateB, PrivateX, Neither. Sorting by
    // category downwards puts X first, then the two with A in that same order, then the one
    // without a category. A private category counts only where there is no public one: keyed by B,
    // PublicAPrivateB would come before PublicA.
    server.route ("/api/tessellum-studio/profile", answer ({
        { "1", "Neither", "2022" },
        { "2", "PrivateX", "2022", "generator", {}, { "X" } },
        { "3", "PublicAPrivateB", "2023", "generator", { "A" }, { "B" } },
        { "4", "PublicA", "2022", "generator", { "A" } } }));

    manager = decoded ("{}");
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().size() == 4; }));

    EXPECT_EQ (manager->sort(), "category");
    // Reverse by default; the site's order reversed, equal keys keep it.
    EXPECT_EQ (titles (manager->items().get()), (std::vector<std::string> { "PrivateX", "PublicA", "PublicAPrivateB", "Neither" }));
    auto names = manager->categories();
    // Sorted here because the order of the categories is not part of what is checked.
    std::ranges::sort (names);
    EXPECT_EQ (names, (std::vector<std::string> { "A", "B", "X" }));

    // Upwards, the shader without a category comes first.
    manager->toggleSortDirection();
    EXPECT_TRUE (manager->sortAsc());
    EXPECT_EQ (titles (manager->items().get()).front(), "Neither");

    // The direction stays ascending when the key changes, so the 2023 shader moves to the end.
    manager->setSort ("date");
    EXPECT_EQ (UserDefaults::standard().value ("isfSort"), Json ("date"));
    EXPECT_EQ (titles (manager->items().get()).back(), "PublicAPrivateB");

    manager->setSelectedCategory (SourceCollectionCategory::category ("A"));
    EXPECT_EQ (titles (manager->items().get()), (std::vector<std::string> { "PublicA", "PublicAPrivateB" }));
    // Case is ignored and both filters apply: PrivateX matches the text too but is not in category
    // A.
    manager->setSearchText ("private");
    EXPECT_EQ (titles (manager->items().get()), (std::vector<std::string> { "PublicAPrivateB" })) << "an account row filters locally";
    // Sorting, category and text all worked on the one answer fetched at the start.
    EXPECT_EQ (server.totalRequests(), 1);
}

TEST_F (ShaderLibrary, ASearchWaitsForTheLastChangeAndDropsOlderPages)
{
    server.route ("/api/search", answer ({ { "1", "Glow" } }));
    manager = decoded (R"({"selected_source_index": 0})");
    // The request made by decoding has to be over before the text changes, or it would mix with
    // the ones counted below.
    ASSERT_TRUE (waitUntil ([&] { return server.requestCount ("/api/search") == 1; }));
    ASSERT_TRUE (waitUntil ([&] { return ! manager->isLoading().get(); }));

    // Nothing is pumped between the three changes, so they end in a single request with the last
    // text.
    manager->setSearchText ("gl");
    manager->setSearchText ("glow");
    manager->setSearchText ("glow");
    ASSERT_TRUE (waitUntil ([&] { return server.requestCount ("/api/search") == 2 && ! manager->isLoading().get(); }));

    const auto requests = server.requests();
    // New text starts again at page 0 and result 0, although a result is already listed.
    EXPECT_EQ (requests.back().target, "/api/search?q=glow&page=0&showPrivate=false&from=0");
    EXPECT_EQ (titles (manager->items().get()), (std::vector<std::string> { "Glow" }));
    EXPECT_EQ (server.requestCount ("/api/search"), 2) << "one request for the changes together";
}

TEST_F (ShaderLibrary, LoadMoreAppendsTheNextPageAndNeverOverlaps)
{
    server.route ("/api/search", answer ({ { "1", "One", "2022" }, { "2", "Two", "2021" } }));
    manager = decoded (R"({"selected_source_index": 0})");
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().size() == 2 && ! manager->isLoading().get(); }));

    // Replaces the first page's answer, and is held so that the first load is still running when
    // the second is asked for.
    server.route ("/api/search", heldAnswer ({ { "3", "Three", "2020" } }));
    manager->fetch();
    manager->fetch();
    // Counts the first page too, so 2 means that the load-more has reached the server.
    ASSERT_TRUE (server.waitForRequests ("/api/search", 2));
    server.release();
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().size() == 3; }));

    EXPECT_EQ (server.requestCount ("/api/search"), 2) << "the second load-more was dropped while the first ran";
    // Page 1 starts from 2, the number of results the first page gave.
    EXPECT_EQ (server.requests().back().target,
               "/api/search?q=&page=1&showPrivate=false&from=2&sort=Popularity%20%E2%86%93");
    EXPECT_EQ (titles (manager->items().get()), (std::vector<std::string> { "One", "Two", "Three" }));
}

TEST_F (ShaderLibrary, AnAnswerForAnEarlierSelectionIsDropped)
{
    // The maker's list is empty, so the items can't show that this answer has arrived; the request
    // count and the loading flag are watched instead.
    server.route ("/api/tessellum-studio/profile", answer ({}));
    manager = decoded (R"({"added_usernames": ["slow", "fast"]})");
    ASSERT_TRUE (waitUntil ([&] { return server.requestCount ("/api/tessellum-studio/profile") == 1 && ! manager->isLoading().get(); }));

    server.route ("/api/slow/profile", heldAnswer ({ { "1", "Slow" } }));
    server.route ("/api/fast/profile", answer ({ { "2", "Fast" } }));
    // Row 2 is "slow", whose answer stays held while row 3, "fast", is selected and answered.
    manager->setSelectedSourceIndex (2);
    ASSERT_TRUE (waitUntil ([&] { return server.requestCount ("/api/slow/profile") == 1; }));
    manager->setSelectedSourceIndex (3);
    ASSERT_TRUE (waitUntil ([&] { return titles (manager->items().get()) == std::vector<std::string> { "Fast" }; }));

    // Read before the release, so the wait below ends exactly when the late answer has come in and
    // been discarded. The list looks the same before and after, so it could not show that.
    const auto dropped = manager->answersDropped();
    server.release();
    ASSERT_TRUE (waitUntil ([&] { return manager->answersDropped() == dropped + 1; }));
    EXPECT_EQ (titles (manager->items().get()), (std::vector<std::string> { "Fast" }));
    EXPECT_FALSE (manager->isLoading().get());
}

TEST_F (ShaderLibrary, AFailedRequestKeepsTheListAndSaysWhy)
{
    server.route ("/api/tessellum-studio/profile", answer ({ { "1", "Kept" } }));
    manager = decoded ("{}");
    ASSERT_TRUE (waitUntil ([&] { return ! manager->items().get().empty(); }));

    server.route ("/api/tessellum-studio/profile", { 500, {}, "<html>down</html>" });
    // Clearing the cache asks for the selected row again, and this time the server fails.
    manager->clearCache();
    ASSERT_TRUE (waitUntil ([&] { return manager->lastError().get().has_value(); }));
    EXPECT_EQ (server.requestCount ("/api/tessellum-studio/profile"), 2) << "the cache was cleared";
    EXPECT_NE (manager->lastError().get()->find ("500"), std::string::npos);
    EXPECT_EQ (titles (manager->items().get()), (std::vector<std::string> { "Kept" }));
    EXPECT_FALSE (manager->isLoading().get());

    server.route ("/api/tessellum-studio/profile", answer ({ { "2", "Fresh" } }));
    // The row is already selected, yet choosing it again sends a new request; success clears the
    // error and replaces the list.
    manager->setSelectedSourceIndex (1);
    ASSERT_TRUE (waitUntil ([&] { return ! manager->lastError().get().has_value(); }));
    EXPECT_EQ (titles (manager->items().get()), (std::vector<std::string> { "Fresh" }));
}

TEST_F (ShaderLibrary, RemovingAnAccountSelectsTheSearchAndSearches)
{
    server.route ("/api/search", answer ({ { "1", "Found" } }));
    server.route ("/api/a/profile", answer ({ { "2", "Of a" } }));
    // The same account may be added twice. Rows are host, maker, a, b, a, so index 4 is the second
    // "a".
    manager = decoded (R"({"added_usernames": ["a", "b", "a"], "selected_source_index": 4})");
    ASSERT_TRUE (waitUntil ([&] { return titles (manager->items().get()) == std::vector<std::string> { "Of a" }; }));

    // Takes the name as the row shows it, with the "@", and removes both entries. The selected row
    // is gone, so the search row takes over and is fetched without a further call.
    manager->removeUsername ("@a");

    EXPECT_EQ (manager->addedUsernames(), (std::vector<std::string> { "b" }));
    EXPECT_EQ (manager->sourceTexts().get(), (std::vector<std::string> { "127.0.0.1", "@tessellum-studio", "@b" }));
    EXPECT_EQ (manager->selectedSourceIndex(), 0);
    ASSERT_TRUE (waitUntil ([&] { return titles (manager->items().get()) == std::vector<std::string> { "Found" }; }));
    EXPECT_EQ (server.requestCount ("/api/search"), 1);
}

TEST_F (ShaderLibrary, APreviewWritesTheShaderFilesInsideTheShaderFolder)
{
    manager = ISFSourceManager::create (setup());
    // The title is built like a path leading out of the folder, and the id is longer than the part
    // used in the file name.
    ShaderFixture fixture { "0123456789", "../../escape/Glow" };
    const auto shader = JsonCoder<ISFShaderResponse>::decode (shaderRecord (fixture), CodingPath {});

    std::shared_ptr<VideoEffect> shown;
    // The callback runs before previewItem() returns, so the result is read without pumping. A
    // wrapper of another kind would make std::get throw.
    ASSERT_TRUE (manager->previewItem (shader, [&] (PreviewedEffect::Wrapper wrapper) { shown = std::get<std::shared_ptr<VideoEffect>> (wrapper); }));

    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->renderType(), EffectType::layer) << "from the generator list";
    const auto shaders = home.tree() / "shaders";
    std::vector<std::filesystem::path> written;
    // Walks the whole temporary home and not just the shader folder, so a file written elsewhere
    // in it would be counted as well.
    for (const auto& entry : std::filesystem::recursive_directory_iterator (home.folder.path))
        if (entry.is_regular_file() && entry.path().extension() == ".fs")
            written.push_back (entry.path());
    ASSERT_EQ (written.size(), 1u);
    EXPECT_EQ (written.front().parent_path(), shaders);
    // The name carries the first seven characters of the id.
    EXPECT_NE (written.front().filename().string().find ("-id-0123456"), std::string::npos) << written.front();
}

} // namespace
} // namespace qv::test
