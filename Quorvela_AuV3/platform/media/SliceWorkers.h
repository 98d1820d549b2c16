#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace qv {

// A few threads that run the slices of one job beside the thread that hands it over: the caller
// takes slices as well and returns once every slice is done, so a job's work is spread over the
// threads and never outlives the call. Idle threads sleep. The job's slices must not throw. Used
// by one thread at a time (the owner's decoding thread).
class SliceWorkers
{
public:
    // threads: how many run a job's slices in all, the caller included; 1 runs every job inline.
    explicit SliceWorkers (int threads);
    ~SliceWorkers();
    SliceWorkers (const SliceWorkers&) = delete;
    SliceWorkers& operator= (const SliceWorkers&) = delete;

    int threads() const noexcept { return static_cast<int> (helpers.size()) + 1; }

    // Calls job (slice) for every slice in 0 ..< slices, spread over the threads.
    template <class Job>
    void run (int slices, Job&& each)
    {
        runErased (slices, &each, [] (void* erased, int slice) { (*static_cast<std::remove_reference_t<Job>*> (erased)) (slice); });
    }

private:
    using Call = void (*) (void*, int);

    void runErased (int slices, void* job, Call call);
    void takeSlices() noexcept;
    void helperLoop() noexcept;

    std::mutex lock;
    std::condition_variable started;
    std::condition_variable finished;
    // The job under way, set under the lock before its generation is announced.
    void* currentJob = nullptr;
    Call call = nullptr;
    int sliceCount = 0;
    std::atomic<int> nextSlice { 0 };
    std::uint64_t generation = 0;
    // Helpers still working on the current job.
    int busyHelpers = 0;
    bool stopping = false;
    std::vector<std::thread> helpers;
};

} // namespace qv
