/*
 * Checks the conversion between absolute paths and file URLs in both directions, including the
 * URLs that must give no path at all.
 */
#include "platform/files/FileURL.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST (FileURL, PathsRoundTripWithTheCharactersAURLCannotHoldEncoded)
{
    // The space becomes %20, # becomes %23 and % becomes %25, while the slashes stay as
    // separators.
    EXPECT_EQ (fileURL ("/tmp/My Set#1%.qvl"), "file:///tmp/My%20Set%231%25.qvl");
    EXPECT_EQ (fileURL ("/tmp/Set.qvl/"), "file:///tmp/Set.qvl") << "a folder's own URL has no final separator";

    for (const fs::path& path : { fs::path ("/home/me/Documents/Quorvela/chains/Glow.json"),
                                 fs::path ("/tmp/with space/100% \xc3\xa9#?.json"),
                                 fs::path ("/tmp/\xc3\xa9t\xc3\xa9/a?b.qvl") })
    {
        const auto url = fileURL (path);
        EXPECT_EQ (url.rfind ("file:///", 0), 0u) << url;
        EXPECT_EQ (url.find (' '), std::string::npos) << url;
        EXPECT_EQ (pathFromFileURL (url), path) << url;
    }
    EXPECT_EQ (pathFromFileURL ("file://localhost/tmp/a.json"), fs::path ("/tmp/a.json"));
    // An unencoded ? or # ends the path, which is why fileURL has to encode those characters in
    // names.
    EXPECT_EQ (pathFromFileURL ("file:///tmp/a.json?x#y"), fs::path ("/tmp/a.json"));
}

TEST (FileURL, AnythingButALocalFileURLIsRefused)
{
    // Besides other schemes, relative paths and foreign hosts, this covers escapes that are not
    // hexadecimal (%zz), cut short (%0, %2) or decode to a NUL, which would end the path early in
    // a C string.
    for (const char* refused : { "", "/tmp/a.json", "http://host/a.json", "file:a.json", "file:relative",
                                 "file://host/a.json", "file:///tmp/%zz.json", "file:///tmp/a%0", "file:///a%2",
                                 "file:///tmp/%00.json" })
        EXPECT_FALSE (pathFromFileURL (refused).has_value()) << refused;
}

} // namespace
} // namespace qv
