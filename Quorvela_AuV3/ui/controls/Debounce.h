#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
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

// Delivers the last value emitted once no further value has arrived for the duration. Each
// debouncing period runs on a worker thread of its own, which sleeps on the steady clock and
// calls the output function there; emit may be called from any thread and returns at once.
// Destroying it wakes the sleeping worker, which still delivers the pending value, and waits
// for every worker to finish.
template <class T>
class Debounce
{
public:
    using Clock = std::chrono::steady_clock;
    using Output = std::function<void (T)>;

    Debounce (Clock::duration duration, Output outputFunction)
        : output (std::move (outputFunction)), stateMachine (StateMachine<T> (duration))
    {
    }

    Debounce (const Debounce&) = delete;
    Debounce& operator= (const Debounce&) = delete;

    ~Debounce()
    {
        {
            std::scoped_lock guard (cancelLock);
            cancelled = true;
        }
        cancelSignal.notify_all();
        // Joined outside the lock: an output that emits again starts a worker, which finds the
        // cancellation and delivers at once, and is joined on the next round.
        for (;;)
        {
            auto finishing = tasks.withLock ([] (std::vector<std::unique_ptr<Task>>& running) { return std::exchange (running, {}); });
            if (finishing.empty())
                return;
            for (auto& task : finishing)
                task->thread.join();
        }
    }

    void emit (T value)
    {
        const auto dueTime = stateMachine.withLock ([&] (StateMachine<T>& machine) {
            return machine.newValue (std::move (value), Clock::now());
        });
        if (dueTime.has_value())
            startTask (*dueTime);
    }

private:
    struct Task
    {
        std::thread thread;
        std::atomic<bool> finished { false };
    };

    void startTask (Clock::time_point dueTime)
    {
        tasks.withLock ([&] (std::vector<std::unique_ptr<Task>>& running) {
            // Workers of earlier periods that have delivered their value are joined here.
            std::erase_if (running, [] (const std::unique_ptr<Task>& task) {
                if (! task->finished.load())
                    return false;
                task->thread.join();
                return true;
            });
            auto task = std::make_unique<Task>();
            task->thread = std::thread ([this, dueTime, raw = task.get()] {
                run (dueTime);
                raw->finished.store (true);
            });
            running.push_back (std::move (task));
        });
    }

    void run (Clock::time_point dueTime)
    {
        for (;;)
        {
            sleepUntil (dueTime);
            auto action = stateMachine.withLock ([] (StateMachine<T>& machine) { return machine.sleepIsOver(); });
            if (auto* next = std::get_if<typename StateMachine<T>::ContinueDebouncing> (&action))
            {
                dueTime = next->dueTime;
                continue;
            }
            output (std::move (std::get<typename StateMachine<T>::FinishDebouncing> (action).value));
            return;
        }
    }

    // Sleeps until the due time; once cancelled, returns at once.
    void sleepUntil (Clock::time_point dueTime)
    {
        std::unique_lock guard (cancelLock);
        cancelSignal.wait_until (guard, dueTime, [this] { return cancelled; });
    }

    Output output;
    SafeStorage<StateMachine<T>> stateMachine;
    SafeStorage<std::vector<std::unique_ptr<Task>>> tasks { {} };
    std::mutex cancelLock;
    std::condition_variable cancelSignal;
    bool cancelled = false;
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
