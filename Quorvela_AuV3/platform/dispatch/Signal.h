#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

// Keeps a connection to a Signal alive; the slot is disconnected when the last copy goes.
class Subscription
{
public:
    Subscription() = default;
    explicit Subscription (std::shared_ptr<void> connectionToken) : token (std::move (connectionToken)) {}

    void reset() { token.reset(); }
    explicit operator bool() const noexcept { return token != nullptr; }

private:
    std::shared_ptr<void> token;
};

// A list of callbacks for one kind of change. Single-threaded: connect, emit and disconnect
// on the thread that owns the signal (the message thread for model objects). A slot may
// disconnect itself or others while the signal is emitting; a disconnected slot is not called.
template <class... Args>
class Signal
{
public:
    using Slot = std::function<void (Args...)>;

    Signal() = default;
    Signal (const Signal&) = delete;
    Signal& operator= (const Signal&) = delete;
    Signal (Signal&&) noexcept = default;
    Signal& operator= (Signal&&) noexcept = default;

    [[nodiscard]] Subscription connect (Slot slot)
    {
        auto connection = std::make_shared<Connection> (Connection { std::move (slot) });
        prune();
        connections.push_back (connection);
        return Subscription (std::shared_ptr<void> (connection.get(), [connection] (void*) mutable
        {
            connection->connected = false;
            connection.reset();
        }));
    }

    void emit (Args... args) const
    {
        // Iterate over a copy so slots may connect or disconnect while we emit.
        const auto snapshot = connections;
        for (const auto& weak : snapshot)
            if (auto connection = weak.lock(); connection != nullptr && connection->connected)
                connection->slot (args...);
    }

    bool hasConnections() const
    {
        for (const auto& weak : connections)
            if (auto connection = weak.lock(); connection != nullptr && connection->connected)
                return true;
        return false;
    }

private:
    struct Connection
    {
        Slot slot;
        bool connected = true;
    };

    void prune()
    {
        std::erase_if (connections, [] (const std::weak_ptr<Connection>& weak) { return weak.expired(); });
    }

    std::vector<std::weak_ptr<Connection>> connections;
};

} // namespace qv
