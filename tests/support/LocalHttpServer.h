/*
 * Serves canned HTTP answers over loopback sockets and keeps a record of what clients sent. An
 * accept thread polls the listener and starts one thread per connection, which reads and parses
 * the request, records it, copies the matching route's response and then waits, answers or drops
 * as that response says. One mutex guards the routes, the records and the stop and release flags,
 * and one condition variable announces changes to them. Destruction wakes the waiting threads and
 * joins them all before the sockets' shared descriptors are closed.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace qv::testing {

// A small HTTP/1.1 server on 127.0.0.1 and a free port, for tests of network clients. It answers
// each request on its own thread, from the routes given (exact paths; the query is ignored),
// with 404 for any other path, and closes the connection after every answer. It records every
// request, body included, and can delay an answer, hold it until released, send its body in
// paced pieces, or drop the connection unanswered.
class LocalHttpServer
{
public:
    // The defaults give an immediate 200 with an empty body. The 404 fallback in serve() fills
    // status, headers and body by position, so these three must stay first and in this order.
    struct Response
    {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::chrono::milliseconds delay { 0 }; // wait before answering
        bool hold = false;                     // wait for release() before answering
        bool drop = false;                     // close the connection without an answer
        bool announceLength = true;            // send Content-Length; else the close ends the body
        // When not zero: the body goes in pieces of this many bytes, each after the pause.
        std::size_t pieceBytes = 0;
        std::chrono::milliseconds piecePause { 0 };
    };

    struct Request
    {
        std::string method;
        std::string target; // path and query as sent
        std::string path;   // without the query
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body; // as long as its Content-Length says

        // The first header of that name (any case); empty when there is none.
        std::string header (std::string_view name) const
        {
            for (const auto& [key, value] : headers)
                if (sameIgnoringCase (key, name))
                    return value;
            return {};
        }
    };

    LocalHttpServer()
    {
        listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0)
            throw std::runtime_error ("socket failed");
        const int yes = 1;
        ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port; getsockname below reads back which one it
        // chose.
        address.sin_port = 0;
        if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (listener, 64) != 0)
            throw std::runtime_error ("bind or listen failed");
        socklen_t length = sizeof (address);
        ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
        serverPort = ntohs (address.sin_port);
        // A byte written to this pipe wakes the accept thread, which otherwise sleeps in poll with
        // no timeout.
        if (::pipe (wakePipe) != 0)
            throw std::runtime_error ("pipe failed");
        // Started last, because the thread uses the listener and the pipe at once.
        acceptor = std::thread ([this] { acceptLoop(); });
    }

    // The order matters. The flag and the notification end delays and holds, and the byte ends the
    // accept loop. The acceptor is joined before the connection threads are taken, so no new one
    // can appear after the swap.
    ~LocalHttpServer()
    {
        {
            const std::lock_guard lock (mutex);
            stopping = true;
        }
        changed.notify_all();
        const char byte = 0;
        (void) ::write (wakePipe[1], &byte, 1);
        acceptor.join();
        // Joined outside the lock, since the connection threads take the same mutex to finish.
        std::vector<std::thread> finished;
        {
            const std::lock_guard lock (mutex);
            finished.swap (connections);
        }
        for (auto& connection : finished)
            connection.join();
        ::close (listener);
        ::close (wakePipe[0]);
        ::close (wakePipe[1]);
    }

    LocalHttpServer (const LocalHttpServer&) = delete;
    LocalHttpServer& operator= (const LocalHttpServer&) = delete;

    int port() const noexcept { return serverPort; }

    // http://127.0.0.1:<port> followed by the path.
    std::string url (std::string_view path = "") const
    {
        return "http://127.0.0.1:" + std::to_string (serverPort) + std::string (path);
    }

    // Replaces an earlier response for the same path. A request already recorded keeps the copy it
    // took, so the change affects only later ones.
    void route (const std::string& path, Response response)
    {
        const std::lock_guard lock (mutex);
        routes[path] = std::move (response);
    }

    // Lets every held answer go, and the ones that arrive later.
    void release()
    {
        {
            const std::lock_guard lock (mutex);
            released = true;
        }
        changed.notify_all();
    }

    // A request counts once it has been read and recorded, even while its answer is still delayed
    // or held.
    int requestCount (const std::string& path) const
    {
        const std::lock_guard lock (mutex);
        int count = 0;
        for (const auto& request : received)
            count += request.path == path ? 1 : 0;
        return count;
    }

    int totalRequests() const
    {
        const std::lock_guard lock (mutex);
        return static_cast<int> (received.size());
    }

    std::vector<Request> requests() const
    {
        const std::lock_guard lock (mutex);
        return received;
    }

    // Waits until the path has had that many requests or the timeout passed; true when it has.
    bool waitForRequests (const std::string& path, int count, std::chrono::milliseconds timeout = std::chrono::seconds (20)) const
    {
        // The wait gives up the mutex while it sleeps, so serve() can record the requests being
        // waited for.
        std::unique_lock lock (mutex);
        return changed.wait_for (lock, timeout, [&] {
            int seen = 0;
            for (const auto& request : received)
                seen += request.path == path ? 1 : 0;
            return seen >= count;
        });
    }

    // A port on 127.0.0.1 that nothing listens on (it was free a moment ago).
    static int closedPort()
    {
        // Binding reserves a port without listening on it, and closing gives it back, so a
        // connection attempt there is normally refused.
        const int probe = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        ::bind (probe, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        socklen_t length = sizeof (address);
        ::getsockname (probe, reinterpret_cast<sockaddr*> (&address), &length);
        ::close (probe);
        return ntohs (address.sin_port);
    }

private:
    static bool sameIgnoringCase (std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower (static_cast<unsigned char> (a[i])) != std::tolower (static_cast<unsigned char> (b[i])))
                return false;
        return true;
    }

    static std::string_view reasonPhrase (int status)
    {
        switch (status)
        {
            case 200: return "OK";
            case 301: return "Moved Permanently";
            case 302: return "Found";
            case 400: return "Bad Request";
            case 404: return "Not Found";
            case 500: return "Internal Server Error";
            default:  return "Status";
        }
    }

    // send may accept only part of the data, so the rest is offered again. MSG_NOSIGNAL turns a
    // write to a departed client into an error that ends the loop, instead of a SIGPIPE that would
    // end the test program.
    static void sendAll (int socket, std::string_view data)
    {
        while (! data.empty())
        {
            const auto sent = ::send (socket, data.data(), data.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            data.remove_prefix (static_cast<std::size_t> (sent));
        }
    }

    void acceptLoop()
    {
        for (;;)
        {
            pollfd watched[2] = { { listener, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };
            if (::poll (watched, 2, -1) < 0)
                continue;
            // Checked before the listener, so a connection still pending at shutdown is not
            // accepted.
            if ((watched[1].revents & POLLIN) != 0)
                return;
            const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            // Threads that have finished also stay in the list until the destructor joins them.
            const std::lock_guard lock (mutex);
            connections.emplace_back ([this, connection] { serve (connection); });
        }
    }

    void serve (int connection)
    {
        std::string head;
        char buffer[4096];
        // Reads until the blank line that ends the headers. The limit is checked between reads, so
        // a head without that line stops growing soon after 64 KiB.
        while (head.find ("\r\n\r\n") == std::string::npos && head.size() < 65536)
        {
            const auto got = ::recv (connection, buffer, sizeof (buffer), 0);
            if (got <= 0)
                break;
            head.append (buffer, static_cast<std::size_t> (got));
        }

        Request request = parse (head);
        if (const auto end = head.find ("\r\n\r\n"); end != std::string::npos)
        {
            // The last read may already have brought part of the body. With Content-Length 5 and
            // "hel" behind the blank line, the loop below reads on for the missing 2 bytes.
            request.body = head.substr (end + 4);
            const auto length = request.header ("Content-Length");
            const std::size_t wanted = length.empty() ? 0 : std::stoul (length);
            while (request.body.size() < wanted)
            {
                const auto got = ::recv (connection, buffer, sizeof (buffer), 0);
                if (got <= 0)
                    break;
                request.body.append (buffer, static_cast<std::size_t> (got));
            }
            // Drops bytes beyond the announced length; without a Content-Length the body becomes
            // empty.
            request.body.resize (std::min (request.body.size(), wanted));
        }
        Response response;
        {
            // Recording and the route lookup share one lock, and the response is copied, so later
            // calls to route() can't change it during the waits or the sending.
            std::unique_lock lock (mutex);
            received.push_back (request);
            const auto found = routes.find (request.path);
            if (found != routes.end())
                response = found->second;
            else
                response = { 404, {}, "not found" };
        }
        // Comes before the delay and the hold, so waitForRequests() can see a request whose answer
        // is still held back.
        changed.notify_all();

        {
            std::unique_lock lock (mutex);
            // Only the server's destruction cuts a delay short; release() doesn't. Both waits give
            // up the mutex, so other connections carry on meanwhile.
            if (response.delay.count() > 0)
                changed.wait_for (lock, response.delay, [this] { return stopping; });
            if (response.hold)
                changed.wait (lock, [this] { return stopping || released; });
        }

        if (! response.drop)
        {
            std::string answer = "HTTP/1.1 " + std::to_string (response.status) + " "
                                 + std::string (reasonPhrase (response.status)) + "\r\n";
            if (response.announceLength)
                answer += "Content-Length: " + std::to_string (response.body.size()) + "\r\n";
            // Matches the close at the end, which also marks the end of the body when no length
            // was announced.
            answer += "Connection: close\r\n";
            for (const auto& [name, value] : response.headers)
                answer += name + ": " + value + "\r\n";
            answer += "\r\n";
            sendAll (connection, answer);
            if (response.pieceBytes == 0)
                sendAll (connection, response.body);
            // The pause comes before each piece, the first included, while the headers have
            // already gone out. A 10-byte body in pieces of 4 goes as 4, 4 and 2 bytes, because
            // substr stops at the end.
            for (std::size_t sent = 0; response.pieceBytes > 0 && sent < response.body.size(); sent += response.pieceBytes)
            {
                std::this_thread::sleep_for (response.piecePause);
                sendAll (connection, std::string_view (response.body).substr (sent, response.pieceBytes));
            }
        }
        ::shutdown (connection, SHUT_RDWR);
        ::close (connection);
    }

    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
    // "/a?b=1" and the path is "/a". An empty head gives a request with empty fields.
    static Request parse (const std::string& head)
    {
        Request request;
        std::size_t lineStart = 0;
        bool first = true;
        for (;;)
        {
            const auto lineEnd = head.find ("\r\n", lineStart);
            // A line end right at the line's start is the blank line after the headers; anything
            // behind it is body and is left to serve().
            if (lineEnd == std::string::npos || lineEnd == lineStart)
                break;
            const std::string_view line (head.data() + lineStart, lineEnd - lineStart);
            if (first)
            {
                const auto space = line.find (' ');
                const auto secondSpace = line.find (' ', space + 1);
                request.method = std::string (line.substr (0, space));
                request.target = std::string (line.substr (space + 1, secondSpace - space - 1));
                request.path = request.target.substr (0, request.target.find ('?'));
                first = false;
            }
            else if (const auto colon = line.find (':'); colon != std::string_view::npos)
            {
                auto value = line.substr (colon + 1);
                // Removes the spaces after the colon, so "Content-Length: 5" yields "5".
                while (! value.empty() && value.front() == ' ')
                    value.remove_prefix (1);
                request.headers.emplace_back (std::string (line.substr (0, colon)), std::string (value));
            }
            lineStart = lineEnd + 2;
        }
        return request;
    }

    int listener = -1;
    int wakePipe[2] = { -1, -1 };
    int serverPort = 0;
    mutable std::mutex mutex;
    // Shared by tests waiting for requests and connections waiting to answer, so changes are
    // announced with notify_all to reach both kinds of waiter.
    mutable std::condition_variable changed;
    std::map<std::string, Response> routes;
    // In the order in which the requests were fully read, which can differ from the order of
    // connecting.
    std::vector<Request> received;
    std::vector<std::thread> connections;
    bool stopping = false;
    // Never reset, so after one release() the hold setting no longer delays an answer.
    bool released = false;
    std::thread acceptor;
};

} // namespace qv::testing
