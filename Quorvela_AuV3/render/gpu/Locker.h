#pragma once

#include <memory>
#include <mutex>

namespace qv {

// The lock that the main renderer, the lite renderer and every render view make when they are
// constructed. Nothing takes it: frames are serialised by the render queue and the render
// manager's lock. It owns one heap-allocated, unlocked mutex for as long as it lives.
class Locker
{
public:
    Locker();
    ~Locker();

    Locker (const Locker&) = delete;
    Locker& operator= (const Locker&) = delete;

private:
    std::unique_ptr<std::mutex> oslock;
};

} // namespace qv
