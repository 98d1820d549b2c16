/*
 * Downloads bodies from a local server into a temporary folder and checks when the file on disk
 * exists and when it is gone. The file belongs to the result object: it is there while the result
 * lives and is removed when the result goes out of scope, unless it was moved away. The inner
 * blocks in these tests therefore matter, because their closing brace is the step being tested. A
 * download that fails throws HttpError and must leave the folder empty.
 */
#include "platform/net/HttpClient.h"

#include "platform/files/AtomicFile.h"
#include "support/LocalHttpServer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv {
namespace {

using testing::LocalHttpServer;
using testing::TemporaryFolder;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Directory iteration skips only "." and "..", so hidden files are counted too. That is needed
// here because the downloads use names with a leading dot.
std::size_t entriesIn (const fs::path& folder)
{
    return static_cast<std::size_t> (std::distance (fs::directory_iterator (folder), fs::directory_iterator()));
}

// The default cap is 1u << 20, or 1048576 bytes, well above the bodies served here.
HttpRequest requestFor (std::string url, std::size_t cap = 1u << 20)
{
    HttpRequest request;
    request.url = std::move (url);
    request.timeout = 20s;
    request.maxBodyBytes = cap;
    return request;
}

TEST (HttpDownload, TheBodyLandsInAHiddenFileOfTheFolderWithItsStatus)
{
    LocalHttpServer server;
    server.route ("/clip.mov", { 200, {}, "movie bytes" });
    server.route ("/gone.mov", { 404, {}, "<html>not here</html>" });
    TemporaryFolder folder;
    HttpClient client;

    // Declared outside the block so that the path can still be checked once the result that owned
    // the file is gone.
    fs::path kept;
    {
        const auto file = client.download (requestFor (server.url ("/clip.mov")), folder.path);
        EXPECT_EQ (file.status, 200);
        EXPECT_TRUE (file.succeeded());
        EXPECT_EQ (file.path().parent_path(), folder.path);
        EXPECT_EQ (file.path().filename().string().front(), '.');
        EXPECT_EQ (readWholeFile (file.path()), "movie bytes");
        kept = file.path();

        // A 404 is an answer, not a failure: it gives a result with a file of its own, and the
        // caller has to look at succeeded().
        const auto missing = client.download (requestFor (server.url ("/gone.mov")), folder.path);
        EXPECT_EQ (missing.status, 404);
        EXPECT_FALSE (missing.succeeded());
    }
    // Both files went with their results.
    EXPECT_FALSE (fs::exists (kept));
    EXPECT_EQ (entriesIn (folder.path), 0u);
}

TEST (HttpDownload, AFailedDownloadLeavesNoFileBehind)
{
    LocalHttpServer server;
    LocalHttpServer::Response big { 200, {}, std::string (5000, 'z') };
    big.announceLength = false;
    server.route ("/big", big);
    server.route ("/dropped", { 200, {}, "", 0ms, false, true });
    TemporaryFolder folder;
    HttpClient client;

    // The body of 5000 bytes passes the 4096 cap, and its length is not announced. The excess
    // shows up while data is arriving, when a partial file may already exist.
    EXPECT_THROW (client.download (requestFor (server.url ("/big"), 4096), folder.path), HttpError);
    EXPECT_THROW (client.download (requestFor (server.url ("/dropped")), folder.path), HttpError);
    EXPECT_THROW (client.download (requestFor ("http://127.0.0.1:" + std::to_string (LocalHttpServer::closedPort())), folder.path),
                  HttpError);
    EXPECT_EQ (entriesIn (folder.path), 0u);
    // The same body fits under the default cap, so the missing folder is what fails here. It is
    // reported as HttpError like the network failures.
    EXPECT_THROW (client.download (requestFor (server.url ("/big")), folder.path / "no such folder"), HttpError);
}

TEST (HttpDownload, AFileMovedAwayIsKeptAndAnotherFileNowUnderItsNameIsLeftAlone)
{
    LocalHttpServer server;
    server.route ("/a", { 200, {}, "first" });
    TemporaryFolder folder;

    fs::path placed = folder / "placed";
    fs::path original;
    {
        const auto file = HttpClient().download (requestFor (server.url ("/a")), folder.path);
        original = file.path();
        // The result still remembers the old name after this rename. Deleting by name alone at the
        // end of the block would remove the other file written there next.
        fs::rename (original, placed);
        // Another download may get the freed temporary name at once.
        writeFileAtomically (original, "someone else's");
    }
    EXPECT_EQ (readWholeFile (placed), "first");
    ASSERT_TRUE (fs::exists (original));
    EXPECT_EQ (readWholeFile (original), "someone else's");
}

} // namespace
} // namespace qv
