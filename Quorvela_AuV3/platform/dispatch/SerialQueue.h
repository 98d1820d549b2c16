#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace qv {

// A serial work queue on its own thread: blocks run one at a time, in submission order; a delayed
// block joins that order once its time has come. Thread-safe; a block that throws is reported on
// the console and the queue goes on.
class SerialQueue
{
public:
    using Clock = std::chrono::steady_clock;

    explicit SerialQueue (std::string label);
    // Runs every block still queued, delayed ones at once in the order of their due times, and
    // those that these blocks queue themselves, then stops the thread.
    ~SerialQueue();

    SerialQueue (const SerialQueue&) = delete;
    SerialQueue& operator= (const SerialQueue&) = delete;

    const std::string& label() const noexcept { return queueLabel; }

    // True when the calling code runs inside this queue.
    bool isCurrent() const noexcept;

    // Queues a block and returns at once.
    void async (std::function<void()> block);

    // Queues a block once the delay has passed on the steady clock, and returns at once. Blocks
    // queued meanwhile do not wait for it; delayed blocks run in the order of their due times.
    void asyncAfter (Clock::duration delay, std::function<void()> block);

    // Queues a block for the object held weakly; a block whose object has been released
    // by the time it runs does nothing.
    template <class Object, class Block>
    void asyncWeak (const std::shared_ptr<Object>& object, Block block)
    {
        async ([weak = std::weak_ptr<Object> (object), block = std::move (block)]() mutable
        {
            if (auto strong = weak.lock())
                block (*strong);
        });
    }

    // Runs a block inside the queue and waits for its result. Called from inside the queue
    // it runs inline instead of waiting for itself. Exceptions reach the caller.
    template <class Block>
    auto sync (Block&& block) -> std::invoke_result_t<Block&>
    {
        using Result = std::invoke_result_t<Block&>;
        if (isCurrent())
            return block();

        std::packaged_task<Result()> task (std::forward<Block> (block));
        auto result = task.get_future();
        enqueue ([&task] { task(); });
        return result.get();
    }

private:
    void enqueue (std::function<void()> block);
    // Moves the delayed blocks that are due (all of them once stopping) behind the queued ones.
    void queueDueBlocks();
    void run();

    std::string queueLabel;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> pending;
    // Delayed blocks by due time; blocks of one due time keep their submission order.
    std::multimap<Clock::time_point, std::function<void()>> delayed;
    bool stopping = false;
    std::thread worker;
};

} // namespace qv
