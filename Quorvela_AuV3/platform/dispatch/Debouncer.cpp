/*
 * Delays operations by key so that, of several calls for one key, the last replaces those still
 * waiting. Timers are not withdrawn: each carries a generation number and runs its operation if
 * that number is still the key's latest.
 */
#include "platform/dispatch/Debouncer.h"

#include "platform/NoDestructor.h"
namespace qv {

Debouncer::Debouncer (MainQueue& mainQueue)
    : queue (mainQueue), alive (std::make_shared<Debouncer*> (this))
{
}

Debouncer& Debouncer::shared()
{
    static NoDestructor<Debouncer> debouncer ([] { return Debouncer {}; });
    return debouncer.get();
}

void Debouncer::debounce (const std::string& key, std::chrono::milliseconds delay, std::function<void()> operation)
{
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock (mutex);
        generation = nextGeneration++;
        latest[key] = generation;
    }

    // The timer holds the debouncer weakly: one that has gone away runs nothing.
    queue.postAfter (delay, [weakSelf = std::weak_ptr<Debouncer*> (alive), key, generation,
                             operation = std::move (operation)]
    {
        const auto self = weakSelf.lock();
        if (self == nullptr)
            return;

        {
            const std::lock_guard lock ((*self)->mutex);
            const auto found = (*self)->latest.find (key);
            // After calls numbered 0 and 1 for one key, timer 0 finds 1 and gives up.
            if (found == (*self)->latest.end() || found->second != generation)
                return;
            (*self)->latest.erase (found);
        }
        // Runs after the lock is released and the key erased, so the operation may debounce the
        // same key again.
        operation();
    });
}

void Debouncer::cancel (const std::string& key)
{
    const std::lock_guard lock (mutex);
    latest.erase (key);
}

bool Debouncer::isPending (const std::string& key) const
{
    const std::lock_guard lock (mutex);
    return latest.contains (key);
}

} // namespace qv
