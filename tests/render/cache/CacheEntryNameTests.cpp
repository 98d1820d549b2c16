/*
 * Checks how a media URL is turned into the file name of its cache entry, and which URLs count as
 * remote. A name is 16 hex digits that depend on the whole URL, followed by the URL's extension if
 * that is short and plain. Tables of URLs fix both halves, so that two videos don't share an entry
 * and no part of a URL can lead out of the cache folder.
 */
#include "render/cache/CacheEntryName.h"

#include "project/SafeFileName.h"

#include <gtest/gtest.h>

#include <set>

namespace qv {
namespace {

// A set drops duplicates, so six names for six URLs means that none collide, even where only the
// host, folder, query or scheme differs.
TEST (CacheEntryName, EveryURLHasItsOwnEntryEvenWithTheSameFileName)
{
    const std::string urls[] = {
        "https://videos.example.com/a/clip.mp4",
        "https://videos.example.com/b/clip.mp4",
        "https://other.example.com/a/clip.mp4",
        "https://videos.example.com/a/clip.mp4?quality=hd",
        "https://videos.example.com/a/clip.mp4?quality=sd",
        "http://videos.example.com/a/clip.mp4",
    };
    std::set<std::string> names;
    for (const auto& url : urls)
        names.insert (cacheEntryName (url));
    EXPECT_EQ (names.size(), std::size (urls));
    // The same URL always gives the same entry, from one run of the program to the next.
    EXPECT_EQ (cacheEntryName (urls[0]), cacheEntryName (std::string (urls[0])));
    // Fixes the exact digits: a change to how names are made would leave files cached earlier
    // under names that are no longer looked up.
    EXPECT_EQ (cacheEntryName ("a"), "af63dc4c8601ec8c");
}

// The extension comes from the last path component once query and fragment are cut off, so dots in
// the host, a folder or a token don't count. Its case is kept. An extension that is empty, too
// long, or contains a space or percent sign is dropped, and the digits stand alone.
TEST (CacheEntryName, TheNameIsOneSafeComponentKeepingAPlainExtension)
{
    struct Case
    {
        const char* url;
        const char* extension; // what follows the 16 hex digits
    };
    const Case cases[] = {
        { "https://x.com/clip.mp4", ".mp4" },
        { "https://x.com/v/Clip.MOV?token=a/b.c#t=1", ".MOV" },
        { "https://x.com/v/clip", "" },
        { "https://x.com/v/", "" },
        { "https://x.com", "" },
        { "https://x.com/v.d/clip", "" },
        { "https://x.com/v/clip.mp4%2F..%2F..%2Fetc", "" },
        { "https://x.com/v/..", "" },
        { "https://x.com/v/clip.m p4", "" },
        { "https://x.com/v/clip.verylongext", "" },
        { "https://x.com/v/clip.", "" },
        { "https://x.com/v/%00.mp4", ".mp4" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        const auto name = cacheEntryName (c.url);
        // Fatal, because substr (16) throws on a shorter name.
        ASSERT_GE (name.size(), 16u);
        EXPECT_EQ (name.substr (0, 16).find_first_not_of ("0123456789abcdef"), std::string::npos);
        EXPECT_EQ (name.substr (16), c.extension);
        EXPECT_EQ (safeFileName (name, "fallback"), name);
    }
}

// The scheme is matched without regard to case and needs both slashes, so "https:/x.com" is not
// remote.
TEST (CacheEntryName, OnlyHttpAndHttpsAreRemote)
{
    const std::pair<const char*, bool> cases[] = {
        { "http://x.com/a.mp4", true }, { "HTTPS://x.com/a.mp4", true },
        { "file:///home/me/a.mp4", false }, { "/home/me/a.mp4", false },
        { "ftp://x.com/a.mp4", false }, { "", false }, { "https:/x.com", false },
    };
    for (const auto& [url, remote] : cases)
        EXPECT_EQ (isRemoteMediaURL (url), remote) << url;
}

} // namespace
} // namespace qv
