/*
 * Runs blocking HTTP transfers over libcurl, into memory or into a new file. get(), send() and
 * download() each set up a Transfer with its sink and pass it to perform(), which configures a
 * fresh handle and runs it. During the run libcurl calls back into the three static-style
 * functions, which store the body and headers, report progress and ask for cancellation through
 * that same Transfer. Failures of the transfer become HttpError, while an HTTP error status such
 * as 404 is an ordinary result that the caller must check.
 */
#include "platform/net/HttpClient.h"

#include "platform/TrimmedText.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

struct EasyDeleter
{
    void operator() (CURL* handle) const noexcept { curl_easy_cleanup (handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct HeaderListDeleter
{
    void operator() (curl_slist* list) const noexcept { curl_slist_free_all (list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

struct FileCloser
{
    void operator() (std::FILE* file) const noexcept { std::fclose (file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

bool equalIgnoringCase (std::string_view a, std::string_view b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (char x, char y) {
        return std::tolower (static_cast<unsigned char> (x)) == std::tolower (static_cast<unsigned char> (y));
    });
}

// What one transfer collects while libcurl runs it. The body goes to memory or to a file.
struct Transfer
{
    explicit Transfer (const HttpRequest& request_) : request (request_) {}

    // A reference, so the request must outlive the transfer.
    const HttpRequest& request;
    bool useMethod = false; // send the request's method and body; else a plain GET
    // One of body and file must be set before perform(): receiveBody() writes to file whenever
    // body is null.
    std::string* body = nullptr;
    std::FILE* file = nullptr;
    std::size_t received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    std::vector<HttpHeader> headers;
};

std::size_t receiveBody (char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*> (context);
    const auto bytes = size * count;
    // Compares with the room left rather than adding first, so the sum cannot overflow, and the
    // min() keeps the subtraction from wrapping. With a limit of 100 and 90 received, 10 more
    // bytes pass and 11 abort.
    if (bytes > transfer.request.maxBodyBytes - std::min (transfer.received, transfer.request.maxBodyBytes))
    {
        transfer.tooLarge = true;
        return 0; // any count other than bytes aborts the transfer
    }
    transfer.received += bytes;
    if (transfer.body != nullptr)
    {
        transfer.body->append (data, bytes);
        return bytes;
    }
    if (std::fwrite (data, 1, bytes, transfer.file) != bytes)
    {
        transfer.writeFailed = true;
        return 0;
    }
    return bytes;
}

std::size_t receiveHeader (char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*> (context);
    const std::string_view line (data, size * count);
    // Each answer of a redirect chain starts with its status line; keep only the last one's headers.
    if (line.starts_with ("HTTP/"))
    {
        transfer.headers.clear();
        return size * count;
    }
    // Split at the first colon, so a value such as 10:30 stays whole. Lines without a colon, like
    // the blank one that ends the headers, are passed over.
    const auto colon = line.find (':');
    if (colon != std::string_view::npos)
        transfer.headers.emplace_back (std::string (trimmed (line.substr (0, colon))),
                                       std::string (trimmed (line.substr (colon + 1))));
    return size * count;
}

int reportAndCheckCancel (void* context, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t)
{
    const auto& transfer = *static_cast<Transfer*> (context);
    // The total is 0 while the length of the body is unknown, so a progress handler must not
    // divide by it unchecked.
    if (transfer.request.progress)
        transfer.request.progress (static_cast<std::uint64_t> (std::max<curl_off_t> (0, downloaded)),
                                   static_cast<std::uint64_t> (std::max<curl_off_t> (0, downloadTotal)));
    // Any result but 0 makes libcurl abort, and perform() then throws; cancelling thus ends in an
    // HttpError.
    return transfer.request.cancel != nullptr && transfer.request.cancel->load() ? 1 : 0;
}

// curl_easy_setopt is variadic and converts nothing, so Value must be exactly the type the option
// expects: 1L for a long, curl_off_t for the _LARGE options.
template <class Value>
void setOption (CURL* handle, CURLoption option, Value value, const std::string& url)
{
    const auto result = curl_easy_setopt (handle, option, value);
    if (result != CURLE_OK)
        throw HttpError (url, curl_easy_strerror (result));
}

// Runs the request with the transfer's sink; gives the status of the answer or throws.
long perform (Transfer& transfer)
{
    const auto& request = transfer.request;
    EasyHandle handle (curl_easy_init());
    if (handle == nullptr)
        throw HttpError (request.url, "could not create a transfer");
    CURL* easy = handle.get();

    HeaderList headerList;
    auto headerLines = request.headers;
    // A body is sent at once: no wait for a "100 Continue" that a server may never send.
    if (transfer.useMethod && request.body.has_value())
        headerLines.emplace_back ("Expect", "");
    for (const auto& [name, value] : headerLines)
    {
        // To libcurl, a name with a bare colon means leaving out a header it would send by itself;
        // this is how the empty Expect above works.
        const auto line = value.empty() ? name + ":" : name + ": " + value;
        auto* appended = curl_slist_append (headerList.get(), line.c_str());
        if (appended == nullptr)
            throw HttpError (request.url, "out of memory");
        (void) headerList.release();
        // Appending returns the head of the list, usually the same pointer as before. Without the
        // release() above, reset() would free the list it is about to hold. When appending fails,
        // headerList still owns the old list and frees it.
        headerList.reset (appended);
    }

    char errorText[CURL_ERROR_SIZE] = {};
    setOption (easy, CURLOPT_ERRORBUFFER, errorText, request.url);
    setOption (easy, CURLOPT_URL, request.url.c_str(), request.url);
    if (! transfer.useMethod || request.method == "GET")
    {
        setOption (easy, CURLOPT_HTTPGET, 1L, request.url);
    }
    else
    {
        // The body is copied, so it need not outlive this call; an absent one is sent empty.
        const std::string& body = request.body.has_value() ? *request.body : std::string();
        // Set before the body is copied: libcurl would otherwise measure it with strlen and cut a
        // binary body at its first zero byte.
        setOption (easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t> (body.size()), request.url);
        setOption (easy, CURLOPT_COPYPOSTFIELDS, body.c_str(), request.url);
        // Setting the post fields selects POST; this puts the request's own method, such as PUT,
        // in its place.
        setOption (easy, CURLOPT_CUSTOMREQUEST, request.method.c_str(), request.url);
    }
    const char* protocols = request.httpsOnly ? "https" : "http,https";
    setOption (easy, CURLOPT_PROTOCOLS_STR, protocols, request.url);
    // Redirects get the same limit, so an httpsOnly request cannot be led on to plain HTTP.
    setOption (easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols, request.url);
    setOption (easy, CURLOPT_FOLLOWLOCATION, 1L, request.url);
    setOption (easy, CURLOPT_MAXREDIRS, 10L, request.url);
    // Worker threads: no signal-based DNS time-outs.
    setOption (easy, CURLOPT_NOSIGNAL, 1L, request.url);
    // At least 1 ms, because libcurl takes 0 as no time limit at all.
    setOption (easy, CURLOPT_TIMEOUT_MS, static_cast<long> (std::max<std::int64_t> (1, request.timeout.count())), request.url);
    if (request.stallTimeout.count() > 0)
    {
        // Together these two abort a transfer that stays below 1 byte per second for the stall
        // time, in seconds, however much of the whole timeout is left.
        setOption (easy, CURLOPT_LOW_SPEED_LIMIT, 1L, request.url);
        setOption (easy, CURLOPT_LOW_SPEED_TIME, static_cast<long> (request.stallTimeout.count()), request.url);
    }
    setOption (easy, CURLOPT_HTTPHEADER, headerList.get(), request.url);
    // Lets libcurl refuse a body by its announced length before receiving it; receiveBody() also
    // counts the bytes, for answers that announce none.
    setOption (easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t> (request.maxBodyBytes), request.url);
    setOption (easy, CURLOPT_WRITEFUNCTION, &receiveBody, request.url);
    setOption (easy, CURLOPT_WRITEDATA, &transfer, request.url);
    setOption (easy, CURLOPT_HEADERFUNCTION, &receiveHeader, request.url);
    setOption (easy, CURLOPT_HEADERDATA, &transfer, request.url);
    setOption (easy, CURLOPT_NOPROGRESS, 0L, request.url);
    setOption (easy, CURLOPT_XFERINFOFUNCTION, &reportAndCheckCancel, request.url);
    setOption (easy, CURLOPT_XFERINFODATA, &transfer, request.url);

    const auto result = curl_easy_perform (easy);
    // The sink's own flags are tested before the general result: libcurl reports both kinds of
    // abort from receiveBody() as the same write error, which would hide the cause.
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        throw HttpError (request.url, "the body exceeds " + std::to_string (request.maxBodyBytes) + " bytes");
    if (transfer.writeFailed)
        throw HttpError (request.url, std::string ("could not write the body: ") + std::strerror (errno));
    // The error buffer holds details of this transfer but may stay empty; the general text for the
    // code then stands in.
    if (result != CURLE_OK)
        throw HttpError (request.url, errorText[0] != '\0' ? std::string (errorText) : std::string (curl_easy_strerror (result)));

    long status = 0;
    curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

} // namespace

std::string HttpResponse::header (std::string_view name) const
{
    // Names match in any case and the first match wins. A missing header and one with an empty
    // value both give an empty string.
    for (const auto& [key, value] : headers)
        if (equalIgnoringCase (key, name))
            return value;
    return {};
}

HttpClient::HttpClient()
{
    // libcurl's global set-up is not thread-safe; do it once, before any transfer of the process.
    static std::once_flag initialised;
    std::call_once (initialised, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}

HttpResponse HttpClient::get (const HttpRequest& request) const
{
    HttpResponse response;
    Transfer transfer (request);
    transfer.body = &response.body;
    response.status = perform (transfer);
    response.headers = std::move (transfer.headers);
    return response;
}

HttpResponse HttpClient::send (const HttpRequest& request) const
{
    HttpResponse response;
    Transfer transfer (request);
    transfer.useMethod = true;
    transfer.body = &response.body;
    response.status = perform (transfer);
    response.headers = std::move (transfer.headers);
    return response;
}

DownloadedFile HttpClient::download (const HttpRequest& request, const std::filesystem::path& folder) const
{
    // A hidden name of its own, so a half-written body is never taken for a finished file.
    auto pattern = (folder / ".download-XXXXXX").string();
    // mkstemp replaces the X's in pattern itself with the name it chose, and creates and opens the
    // file in one step, so no other process can take the name in between.
    const int descriptor = ::mkstemp (pattern.data());
    if (descriptor < 0)
        throw HttpError (request.url, "could not create a file in " + folder.string() + ": " + std::strerror (errno));

    struct stat info {};
    ::fstat (descriptor, &info);
    // Device and inode number identify the file itself, whatever its name later refers to.
    // Declared before the FileHandle, so when an error is thrown the file is closed before result
    // is destroyed.
    DownloadedFile result (pattern, info.st_dev, info.st_ino);

    // From here the FILE owns the descriptor; only when fdopen fails must it be closed by hand.
    FileHandle file (::fdopen (descriptor, "wb"));
    if (file == nullptr)
    {
        ::close (descriptor);
        throw HttpError (request.url, std::string ("could not open the download file: ") + std::strerror (errno));
    }

    Transfer transfer (request);
    transfer.file = file.get();
    // The body of an error answer lands in the file too, so the status tells whether it is the
    // wanted content.
    result.status = perform (transfer);
    result.headers = std::move (transfer.headers);

    // The order matters: fflush hands the stdio buffer to the system, and only then can fsync put
    // those bytes on the disk.
    if (std::fflush (file.get()) != 0 || ::fsync (::fileno (file.get())) != 0)
        throw HttpError (request.url, std::string ("could not write the body: ") + std::strerror (errno));
    // Released first, so the handle does not close the file a second time. Closing by hand lets a
    // late write error be reported, which the deleter would ignore.
    if (std::fclose (file.release()) != 0)
        throw HttpError (request.url, std::string ("could not write the body: ") + std::strerror (errno));
    return result;
}

} // namespace qv
