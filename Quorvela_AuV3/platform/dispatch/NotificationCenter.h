#pragma once

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The named notifications that parts of the program announce to each other.
namespace notifications {
inline constexpr std::string_view pingMIDIUpdate = "PingMIDIUpdate";
inline constexpr std::string_view takeChainScreenshot = "takeChainScreenshot";
inline constexpr std::string_view renderSizeChanged = "renderSizeChanged";
} // namespace notifications

// Delivers named notifications with an optional object to their observers, synchronously
// on the posting thread, in the order the observers were added. One per plug-in instance,
// so two instances in one host never hear each other. Thread-safe; an observer removed
// (its token destroyed) is never called afterwards, also when another thread is posting.
class NotificationCenter
{
public:
    using Observer = std::function<void (const std::any& object)>;

    // Removes its observer when destroyed.
    class Token
    {
    public:
        Token() = default;
        Token (Token&&) noexcept = default;
        Token& operator= (Token&&) noexcept;
        ~Token();

        void reset();

    private:
        friend class NotificationCenter;
        struct Entry;
        Token (std::weak_ptr<NotificationCenter*> center, std::shared_ptr<Entry> entry);

        std::weak_ptr<NotificationCenter*> center;
        std::shared_ptr<Entry> entry;
    };

    NotificationCenter();
    ~NotificationCenter();

    NotificationCenter (const NotificationCenter&) = delete;
    NotificationCenter& operator= (const NotificationCenter&) = delete;

    [[nodiscard]] Token addObserver (std::string_view name, Observer observer);

    void post (std::string_view name, const std::any& object = {});

private:
    void remove (const std::shared_ptr<Token::Entry>& entry);

    std::mutex mutex;
    std::vector<std::shared_ptr<Token::Entry>> entries;
    std::shared_ptr<NotificationCenter*> alive;
};

} // namespace qv
