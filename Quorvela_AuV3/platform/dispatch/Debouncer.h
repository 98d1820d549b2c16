#pragma once

#include "platform/dispatch/MainQueue.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace qv {

// Runs an operation on the main queue once no further call with the same key has arrived
// for the given delay: a later call replaces the pending one. Callable from any thread;
// operations run on the main thread.
class Debouncer
{
public:
    explicit Debouncer (MainQueue& mainQueue = MainQueue::shared());

    // The process's debouncer on the main queue, for keys that are unique by themselves (an
    // object's UUID). Keys that two plug-in instances could share need a debouncer of their own.
    static Debouncer& shared();

    void debounce (const std::string& key, std::chrono::milliseconds delay, std::function<void()> operation);

    // Drops the pending operation of the key, if any.
    void cancel (const std::string& key);

    bool isPending (const std::string& key) const;

private:
    MainQueue& queue;
    mutable std::mutex mutex;
    // Generation of the latest call per key; a timer runs only if it is still the latest.
    std::map<std::string, std::uint64_t> latest;
    std::uint64_t nextGeneration = 1;
    std::shared_ptr<Debouncer*> alive;
};

} // namespace qv
