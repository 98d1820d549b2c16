/*
 * Creates the mutex at construction and frees it on destruction.
 */
#include "render/gpu/Locker.h"

namespace qv {

Locker::Locker()
    : oslock (std::make_unique<std::mutex>())
{
}

Locker::~Locker() = default;

} // namespace qv
