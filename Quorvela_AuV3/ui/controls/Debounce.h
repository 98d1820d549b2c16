#pragma once

#include "platform/dispatch/SerialQueue.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace qv {

// A value kept behind a recursive lock: every read and write of it happens under the lock.
// Any thread.
template <class T>
class SafeStorage
{
public:
    explicit SafeStorage (T initial) : stored (std::move (initial)) {}

    SafeStorage (const SafeStorage&) = delete;
    SafeStorage& operator= (const SafeStorage&) = delete;

    T get() const
    {
        std::scoped_lock guard (lock);
        return stored;
    }

    void set (T value)
    {
        std::scoped_lock guard (lock);
        stored = std::move (value);
    }

    // Runs the function on the stored value under the lock and returns what it returns.
    template <class Function>
    decltype (auto) withLock (Function&& function)
    {
        std::scoped_lock guard (lock);
        return std::forward<Function> (function) (stored);
    }

private:
    mutable std::recursive_mutex lock;
    T stored;
};

// The states of a trailing-edge debouncer and the two transitions between them: a new value
// arrives, or the sleeping task wakes up. A plain value; its owner guards it.
template <class T>
struct StateMachine
{
    using Clock = std::chrono::steady_clock;

    struct Debouncing
    {
        T value;
        Clock::time_point dueTime;
        // A newer value arrived while the task slept, so it sleeps once more.
        bool isValueDuringSleep = false;
    };
    struct Idle
    {
    };
    using State = std::variant<Idle, Debouncing>;

    struct ContinueDebouncing
    {
        Clock::time_point dueTime;
    };
    struct FinishDebouncing
    {
        T value;
    };
    using SleepIsOverAction = std::variant<ContinueDebouncing, FinishDebouncing>;

    explicit StateMachine (Clock::duration debounceDuration) : duration (debounceDuration) {}

    // Takes a value offered at the instant now. Returns the due time of the task to start when
    // the machine was idle, nothing when a task is already sleeping on the period.
    std::optional<Clock::time_point> newValue (T value, Clock::time_point now)
    {
        const auto dueTime = now + duration;
        const bool wasIdle = std::holds_alternative<Idle> (state);
        state = Debouncing { std::move (value), dueTime, ! wasIdle };
        if (wasIdle)
            return dueTime;
        return std::nullopt;
    }

    // The sleeping task woke up: sleep again until the latest due time when a value came in
    // meanwhile, otherwise go idle and hand over the value. Throws std::logic_error when idle.
    SleepIsOverAction sleepIsOver()
    {
        auto* debouncing = std::get_if<Debouncing> (&state);
        if (debouncing == nullptr)
            throw std::logic_error ("inconsistent state, no value was being debounced.");

        if (debouncing->isValueDuringSleep)
        {
            debouncing->isValueDuringSleep = false;
            return ContinueDebouncing { debouncing->dueTime };
        }
        auto value = std::move (debouncing->value);
        state = Idle {};
        return FinishDebouncing { std::move (value) };
    }

    bool isIdle() const noexcept { return std::holds_alternative<Idle> (state); }

    State state;
    Clock::duration duration;
};

// Delivers the last value emitted once no further value has arrived for the duration. A period
// sleeps as a delayed block on a serial queue of the debouncer's own, which then calls the output
// there; emit may be called from any thread and returns at once. The queue serves period after
// period; only a period that ends while an earlier output is still running is given a further
// queue, so outputs never wait for each other. Queues are kept for later periods. Destroying it
// delivers the pending value at once, waits for every output and stops the queues; an output that
// emits again meanwhile has its value delivered at once on a queue that is stopped in turn.
template <class T>
class Debounce
{
public:
    using Clock = std::chrono::steady_clock;
    using Output = std::function<void (T)>;

    Debounce (Clock::duration duration, Output outputFunction)
        : output (std::move (outputFunction)), shared (Shared { StateMachine<T> (duration) })
    {
    }

    Debounce (const Debounce&) = delete;
    Debounce& operator= (const Debounce&) = delete;

    ~Debounce()
    {
        shared.withLock ([] (Shared& state) {
            state.cancelled = true;
            state.idleLanes.clear();
        });
        // Stopped outside the lock: a stopping queue runs its sleeping block at once, and an output
        // that emits again then adds a queue, which is stopped on the next round.
        for (;;)
        {
            auto stopping = shared.withLock ([] (Shared& state) { return std::exchange (state.lanes, {}); });
            if (stopping.empty())
                return;
            stopping.clear();
        }
    }

    void emit (T value)
    {
        shared.withLock ([&] (Shared& state) {
            if (const auto dueTime = state.machine.newValue (std::move (value), Clock::now()))
                startPeriod (state, *dueTime);
        });
    }

private:
    using ContinueDebouncing = typename StateMachine<T>::ContinueDebouncing;
    using FinishDebouncing = typename StateMachine<T>::FinishDebouncing;

    // Everything the emitting threads and the queues share, behind one lock.
    struct Shared
    {
        StateMachine<T> machine;
        // Every queue made so far, and those that carry neither a period nor an output now.
        std::vector<std::unique_ptr<SerialQueue>> lanes;
        std::vector<SerialQueue*> idleLanes;
        // Set by the destructor: periods end at once and no queue is reused.
        bool cancelled = false;
    };

    // The machine has just left idle: its period sleeps on a queue that is free.
    void startPeriod (Shared& state, Clock::time_point dueTime)
    {
        SerialQueue* lane = nullptr;
        if (state.idleLanes.empty())
        {
            state.lanes.push_back (std::make_unique<SerialQueue> ("qv.debounce"));
            lane = state.lanes.back().get();
        }
        else
        {
            lane = state.idleLanes.back();
            state.idleLanes.pop_back();
        }
        const auto delay = state.cancelled ? Clock::duration::zero() : dueTime - Clock::now();
        lane->asyncAfter (delay, [this, lane] { wake (*lane); });
    }

    // The period's block on its queue: sleeps once more while newer values came in, otherwise
    // hands the value to the output and frees the queue.
    void wake (SerialQueue& lane)
    {
        auto value = shared.withLock ([&] (Shared& state) -> std::optional<T> {
            for (;;)
            {
                auto action = state.machine.sleepIsOver();
                if (auto* finish = std::get_if<FinishDebouncing> (&action))
                    return std::move (finish->value);
                // Once cancelled the period is over at once, without going back to the queue.
                if (! state.cancelled)
                {
                    const auto dueTime = std::get<ContinueDebouncing> (action).dueTime;
                    lane.asyncAfter (dueTime - Clock::now(), [this, &lane] { wake (lane); });
                    return std::nullopt;
                }
            }
        });
        if (! value.has_value())
            return;

        try
        {
            output (std::move (*value));
        }
        catch (...)
        {
            release (lane);
            throw;
        }
        release (lane);
    }

    // The queue's output is done: a later period may use it, unless the debouncer is going.
    void release (SerialQueue& lane)
    {
        shared.withLock ([&] (Shared& state) {
            if (! state.cancelled)
                state.idleLanes.push_back (&lane);
        });
    }

    Output output;
    SafeStorage<Shared> shared;
};

// A rate-limiting policy, its duration in seconds and the task that would carry it out. It has
// no operations; its accesses are serialised, and destroying it waits for its task, if any.
class Limiter
{
public:
    enum class Policy
    {
        throttle,
        debounce
    };

    Limiter (Policy limiterPolicy, double limiterDuration) : policyValue (limiterPolicy), durationValue (limiterDuration) {}

    Policy policy() const
    {
        std::scoped_lock guard (lock);
        return policyValue;
    }

    double duration() const
    {
        std::scoped_lock guard (lock);
        return durationValue;
    }

private:
    mutable std::mutex lock;
    Policy policyValue;
    double durationValue;
    std::jthread task;
};

} // namespace qv
