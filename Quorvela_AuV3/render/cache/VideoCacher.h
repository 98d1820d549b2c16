#pragma once

#include "platform/dispatch/SerialQueue.h"
#include "platform/net/HttpClient.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// Keeps local copies of remote media files in the user tree's cache folder, so a remote video
// streams only the first time it plays. Asked for a URL, it answers at once with the URL to play
// now (the local copy once there is one) and starts a background download of a remote file that
// is neither cached nor being downloaded. Its bookkeeping lives on its own serial queue; each
// download runs on a serial queue of its own, held by the download's entry, so downloads of
// different files proceed side by side. Thread-safe.
class VideoCacher
{
public:
    struct Limits
    {
        std::size_t maxFileBytes = std::size_t { 4 } * 1024u * 1024u * 1024u;
        std::chrono::milliseconds timeout = std::chrono::hours (6);
        // A download that receives nothing for this long is given up, so the file can be asked for again.
        std::chrono::seconds stallTimeout { 60 };
    };

    VideoCacher();
    explicit VideoCacher (std::shared_ptr<const HttpClient> session, Limits limits);
    // Stops the downloads in progress and waits for them to end.
    ~VideoCacher();

    VideoCacher (const VideoCacher&) = delete;
    VideoCacher& operator= (const VideoCacher&) = delete;

    // The process's cacher, made on first use and kept until the process ends.
    static VideoCacher& shared();

    // The URL to play now: a URL that is not http(s) as it is; the file URL of the cached copy
    // when there is one; otherwise the URL itself, after starting its download unless one is
    // running or suppressDownload is set. Never waits for a download.
    std::string cache (const std::string& url, bool suppressDownload = false);

    // The entry names of the downloads in progress.
    std::vector<std::string> activeJobs() const;

private:
    void startDownload (const std::string& url, const std::string& name);
    void download (const std::string& url, const std::string& name) const;
    void finish (const std::string& name, std::uint64_t id);

    std::shared_ptr<const HttpClient> session;
    Limits limits;
    std::atomic<bool> stopping { false };

    // Touched on the queue only.
    std::vector<std::string> jobs;
    // The queue each running download has to itself.
    std::map<std::uint64_t, std::unique_ptr<SerialQueue>> downloads;
    std::uint64_t nextDownload = 0;

    // Last, so it goes first and its remaining blocks still find the members above.
    mutable SerialQueue queue { "qv.media.cache" };
};

} // namespace qv
