/*
 * Runs a download cacher against a local HTTP server and checks which URL it hands out at each
 * stage. cache() returns the remote URL and starts a background download, then returns a file URL
 * once the file is stored; a true second argument stops it from starting anything. Tests hold
 * responses at the server to look at the state mid-download, call idle() to wait for the end, and
 * then inspect the folder in the temporary home and the server's request counts. The fixture owns
 * the home, the server and the cacher, which share those paths and URLs.
 */
#include "render/cache/VideoCacher.h"
#include "platform/files/FileURL.h"

#include "CacheHome.h"

#include "platform/files/AtomicFile.h"
#include "project/ChainPresetFiles.h"
#include "render/cache/CacheEntryName.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

namespace qv {
namespace {

namespace fs = std::filesystem;
using testing::CacheHome;
using testing::LocalHttpServer;
using namespace std::chrono_literals;

// The threads of this process that run a download, found by their name.
int downloadThreads()
{
    int count = 0;
    for (const auto& task : fs::directory_iterator ("/proc/self/task"))
    {
        // A thread may end between the listing and this open; the read then fails and the entry is
        // not counted.
        std::ifstream comm (task.path() / "comm");
        std::string name;
        // Linux keeps at most 15 characters of a thread name, and this one has 14, so it can be
        // compared whole.
        if (std::getline (comm, name) && name == "qv.media.fetch")
            ++count;
    }
    return count;
}

// A cacher in a temporary home, downloading from a local server.
struct CacherFixture : ::testing::Test
{
    CacherFixture()
    {
        ::testing::internal::CaptureStderr();
        // Created after the capture starts, so that whatever it prints from here on stays out of
        // the test output.
        cacher = std::make_unique<VideoCacher> (std::make_shared<const HttpClient>(), limits());
    }

    ~CacherFixture() override
    {
        // The members outlive this body, so the cacher is destroyed by hand while stderr is still
        // captured; otherwise its shutdown would come after the capture had ended.
        cacher.reset();
        (void) ::testing::internal::GetCapturedStderr();
    }

    static VideoCacher::Limits limits()
    {
        VideoCacher::Limits limits;
        // Small enough that a test can go over it with a body of 1001 bytes.
        limits.maxFileBytes = 1000;
        limits.timeout = 20s;
        return limits;
    }

    // Waits, polling, until no download is running; false after a generous time.
    bool idle()
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (! cacher->activeJobs().empty())
        {
            // Checked only while jobs remain, so a download that ends just at the deadline still
            // counts as idle.
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (2ms);
        }
        return true;
    }

    std::string localURL (const std::string& url) const
    {
        // The expected file name comes from cacheEntryName, so these tests check that the cacher
        // stores under that name, not what the name looks like.
        return fileURL (home.cacheFolder() / cacheEntryName (url));
    }

    // The cacher is handed no folder, yet its files are looked for in this home, so the home has
    // to exist first. Declaration order gives that, and also destroys the home last.
    CacheHome home;
    LocalHttpServer server;
    std::unique_ptr<VideoCacher> cacher;
};

TEST_F (CacherFixture, AFileIsDownloadedOnceAndThenPlayedFromTheCache)
{
    LocalHttpServer::Response held { 200, {}, "video bytes" };
    // The server keeps the answer back until release(), which leaves the download in progress for
    // the checks below.
    held.hold = true;
    server.route ("/clips/a.mp4", held);
    const auto url = server.url ("/clips/a.mp4");

    EXPECT_EQ (cacher->cache (url), url);
    ASSERT_TRUE (server.waitForRequests ("/clips/a.mp4", 1));
    EXPECT_EQ (cacher->activeJobs(), std::vector<std::string> { cacheEntryName (url) });
    // While it downloads, the remote URL plays and nothing more starts.
    EXPECT_EQ (cacher->cache (url), url);
    EXPECT_EQ (cacher->activeJobs().size(), 1u);

    server.release();
    ASSERT_TRUE (idle());
    EXPECT_EQ (cacher->cache (url), localURL (url));
    // The flag suppresses downloads, not lookups: a file already stored is still returned.
    EXPECT_EQ (cacher->cache (url, true), localURL (url));
    EXPECT_EQ (readWholeFile (home.cacheFolder() / cacheEntryName (url)), "video bytes");
    // Exactly one entry also means that no temporary file was left beside the finished one.
    EXPECT_EQ (home.cacheEntries(), std::vector<std::string> { cacheEntryName (url) });
    // Four calls to cache() led to one request: the second found the job running, the last two
    // found the file.
    EXPECT_EQ (server.requestCount ("/clips/a.mp4"), 1);
}

TEST_F (CacherFixture, TheSuppressingFlagStartsNothing)
{
    server.route ("/a.mp4", { 200, {}, "video" });
    const auto url = server.url ("/a.mp4");

    EXPECT_EQ (cacher->cache (url, true), url);
    EXPECT_TRUE (cacher->activeJobs().empty());
    EXPECT_EQ (server.totalRequests(), 0);
    EXPECT_TRUE (home.cacheEntries().empty());
}

TEST_F (CacherFixture, URLsThatAreNotRemoteAreReturnedAsTheyAre)
{
    const auto local = home.folder / "local.mp4";
    writeFileAtomically (local, "local video");
    // A file URL, a plain path and a scheme that names a host but is not HTTP.
    for (const auto& url : { fileURL (local), local.string(), std::string ("ftp://127.0.0.1/a.mp4") })
    {
        EXPECT_EQ (cacher->cache (url), url);
        EXPECT_TRUE (cacher->activeJobs().empty());
    }
    EXPECT_EQ (server.totalRequests(), 0);
    EXPECT_TRUE (home.cacheEntries().empty());
}

TEST_F (CacherFixture, AFailedOrRefusedDownloadLeavesNoFileAndIsTriedAgain)
{
    LocalHttpServer::Response dropped { 200, {}, "" };
    dropped.drop = true;
    LocalHttpServer::Response tooLarge { 200, {}, std::string (1001, 'v') };
    // Without an announced length the excess shows only as the bytes arrive: 1001 of them against
    // the limit of 1000.
    tooLarge.announceLength = false;
    const std::pair<const char*, LocalHttpServer::Response> failures[] = {
        { "not-found", { 404, {}, "<html>Not found</html>" } },
        { "server-error", { 500, {}, "oops" } },
        { "dropped", dropped },
        { "too-large", tooLarge },
    };

    for (const auto& [what, failure] : failures)
    {
        SCOPED_TRACE (what);
        // A path of its own for each failure keeps the request counts apart, so the count of 2
        // below holds in each round.
        const auto path = "/" + std::string (what) + "/clip.mp4";
        const auto url = server.url (path);
        server.route (path, failure);

        EXPECT_EQ (cacher->cache (url), url);
        ASSERT_TRUE (idle());
        EXPECT_TRUE (home.cacheEntries().empty());
        // Asked with the suppressing flag, since a plain call would start the retry here and upset
        // the count.
        EXPECT_EQ (cacher->cache (url, true), url);

        server.route (path, { 200, {}, "good video" });
        EXPECT_EQ (cacher->cache (url), url);
        ASSERT_TRUE (idle());
        // One request for the failure and one for the good answer.
        EXPECT_EQ (server.requestCount (path), 2);
        EXPECT_EQ (cacher->cache (url), localURL (url));
        EXPECT_EQ (readWholeFile (home.cacheFolder() / cacheEntryName (url)), "good video");
        // The next round expects an empty folder after its failure, so this round's file has to
        // go.
        fs::remove (home.cacheFolder() / cacheEntryName (url));
    }
}

TEST_F (CacherFixture, URLsEndingInTheSameFileNameAreCachedApart)
{
    server.route ("/a/clip.mp4", { 200, {}, "first" });
    server.route ("/b/clip.mp4", { 200, {}, "second" });
    const auto first = server.url ("/a/clip.mp4");
    const auto second = server.url ("/b/clip.mp4");

    cacher->cache (first);
    cacher->cache (second);
    ASSERT_TRUE (idle());

    // Different results show that the entry name depends on more than the last path component,
    // which is clip.mp4 for both.
    ASSERT_NE (cacher->cache (first), cacher->cache (second));
    EXPECT_EQ (readWholeFile (home.cacheFolder() / cacheEntryName (first)), "first");
    EXPECT_EQ (readWholeFile (home.cacheFolder() / cacheEntryName (second)), "second");
}

TEST_F (CacherFixture, DownloadsOfDifferentFilesRunSideBySide)
{
    LocalHttpServer::Response held { 200, {}, "video" };
    held.hold = true;
    server.route ("/one.mp4", held);
    server.route ("/two.mp4", held);

    cacher->cache (server.url ("/one.mp4"));
    cacher->cache (server.url ("/two.mp4"));
    // Both requests reach the server while neither has been answered.
    ASSERT_TRUE (server.waitForRequests ("/one.mp4", 1));
    ASSERT_TRUE (server.waitForRequests ("/two.mp4", 1));
    EXPECT_EQ (cacher->activeJobs().size(), 2u);
    // One named thread per running download; the count falls to zero after the release.
    EXPECT_EQ (downloadThreads(), 2);

    server.release();
    ASSERT_TRUE (idle());
    EXPECT_EQ (home.cacheEntries().size(), 2u);
    EXPECT_EQ (downloadThreads(), 0) << "a download's thread goes when the download ends";
}

TEST_F (CacherFixture, ACacherThatGoesStopsItsDownloadsAndLeavesNoPartialFile)
{
    LocalHttpServer::Response held { 200, {}, "video" };
    held.hold = true;
    server.route ("/held.mp4", held);

    cacher->cache (server.url ("/held.mp4"));
    // Makes sure the download is under way before the cacher goes; otherwise the test could pass
    // without having stopped anything.
    ASSERT_TRUE (server.waitForRequests ("/held.mp4", 1));
    // The server still holds its answer, so the download cannot end by completing; the destructor
    // has to break it off.
    cacher.reset();

    EXPECT_TRUE (home.cacheEntries().empty());
}

} // namespace
} // namespace qv
