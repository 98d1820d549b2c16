#include "render/cache/VideoCacher.h"
#include "platform/files/FileURL.h"

#include "render/cache/CacheEntryName.h"

#include "platform/Console.h"
#include "platform/NoDestructor.h"
#include "project/ChainPresetFiles.h"
#include "project/ProjectFileManager.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace qv {

VideoCacher::VideoCacher()
    : VideoCacher (std::make_shared<const HttpClient>(), Limits {})
{
}

VideoCacher::VideoCacher (std::shared_ptr<const HttpClient> httpSession, Limits downloadLimits)
    : session (std::move (httpSession)), limits (downloadLimits)
{
}

VideoCacher::~VideoCacher()
{
    stopping = true;
    auto running = queue.sync ([this] { return std::exchange (downloads, {}); });
    // Each download's queue lets its download end before it goes; the cancelled request ends it soon.
    running.clear();
    // The finishing blocks of those downloads run before the queue goes (it drains on the way out).
}

VideoCacher& VideoCacher::shared()
{
    static NoDestructor<VideoCacher> cacher ([] { return VideoCacher {}; });
    return cacher.get();
}

std::string VideoCacher::cache (const std::string& url, bool suppressDownload)
{
    return queue.sync ([&]() -> std::string
    {
        if (! isRemoteMediaURL (url))
            return url;
        const auto name = cacheEntryName (url);
        if (std::find (jobs.begin(), jobs.end(), name) != jobs.end())
            return url;
        if (const auto local = ProjectFileManager::cachedFileURL (name))
            return fileURL (*local);
        if (suppressDownload)
            return url;
        startDownload (url, name);
        return url;
    });
}

std::vector<std::string> VideoCacher::activeJobs() const
{
    return queue.sync ([this] { return jobs; });
}

void VideoCacher::startDownload (const std::string& url, const std::string& name)
{
    std::unique_ptr<SerialQueue> downloadQueue;
    try
    {
        downloadQueue = std::make_unique<SerialQueue> ("qv.media.fetch");
    }
    catch (const std::system_error&)
    {
        return; // no thread to be had: nothing starts, and the next request tries again
    }

    const auto id = nextDownload++;
    auto& runsOn = *downloads.emplace (id, std::move (downloadQueue)).first->second;
    runsOn.async ([this, url, name, id]
    {
        try
        {
            download (url, name);
        }
        catch (const std::exception&)
        {
            // A failed download ends without a file and without a message; the next request retries.
        }
        // Runs after the block that started this download, so the name is listed by then.
        queue.async ([this, name, id] { finish (name, id); });
    });
    jobs.push_back (name);
}

void VideoCacher::download (const std::string& url, const std::string& name) const
{
    consoleLine ("Started downloading");
    const auto folder = ProjectFileManager::urlForKind (FolderKind::cache);
    if (! folder.has_value())
        return;

    HttpRequest request;
    request.url = url;
    request.timeout = limits.timeout;
    request.stallTimeout = limits.stallTimeout;
    request.maxBodyBytes = limits.maxFileBytes;
    request.cancel = &stopping;
    // The body goes to a hidden file in the cache folder and is renamed into place when complete,
    // so an unfinished or refused download is never taken for a cached file.
    const auto file = session->download (request, *folder);
    if (file.succeeded())
        ProjectFileManager::moveIntoCache (name, file.path());
}

void VideoCacher::finish (const std::string& name, std::uint64_t id)
{
    std::erase (jobs, name);
    // The download posted this as its last act, so its queue is idle and goes at once.
    downloads.erase (id);
}

} // namespace qv
