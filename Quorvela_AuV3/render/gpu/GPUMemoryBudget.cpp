#include "render/gpu/GPUMemoryBudget.h"

#include <mutex>
#include <utility>

namespace qv {

// Shared with every charge, so that a charge dropped after its budget is gone finds no dangling
// budget.
struct GPUMemoryBudget::State
{
    mutable std::mutex mutex;
    std::size_t limit = 0;
    std::size_t charged = 0;
};

namespace {

// In MiB, or KiB below one MiB; rounded up, so that no amount reads as 0 unless it is.
std::string sizeText (std::size_t bytes)
{
    const auto roundedUp = [bytes] (int shift) { return std::to_string ((bytes + (std::size_t { 1 } << shift) - 1) >> shift); };
    return bytes < (std::size_t { 1 } << 20) ? roundedUp (10) + " KiB" : roundedUp (20) + " MiB";
}

} // namespace

GPUMemoryBudget::Charge::~Charge()
{
    release();
}

GPUMemoryBudget::Charge::Charge (Charge&& other) noexcept
    : state (std::move (other.state)), held (std::exchange (other.held, 0))
{
}

GPUMemoryBudget::Charge& GPUMemoryBudget::Charge::operator= (Charge&& other) noexcept
{
    if (this != &other)
    {
        release();
        state = std::move (other.state);
        held = std::exchange (other.held, 0);
    }
    return *this;
}

void GPUMemoryBudget::Charge::release() noexcept
{
    if (state != nullptr)
    {
        const std::lock_guard lock (state->mutex);
        state->charged -= held;
    }
    state.reset();
    held = 0;
}

GPUMemoryBudget::GPUMemoryBudget (std::size_t limitBytes) : state (std::make_shared<State>())
{
    state->limit = limitBytes;
}

GPUMemoryBudget::~GPUMemoryBudget() = default;

Result<void, std::string> GPUMemoryBudget::resize (Charge& charge, std::size_t bytes)
{
    // A charge of another budget gives its share back there first.
    if (charge.state != nullptr && charge.state != state)
        charge.release();

    const std::lock_guard lock (state->mutex);
    const std::size_t others = state->charged - charge.held;
    if (bytes > charge.held && (bytes > state->limit || others > state->limit - bytes))
        return failure ("its buffers would take " + sizeText (bytes) + " of GPU memory, and with the " + sizeText (others)
                        + " other shaders hold that passes the " + sizeText (state->limit)
                        + " that all shaders may use together");

    state->charged = others + bytes;
    charge.state = state;
    charge.held = bytes;
    return {};
}

std::size_t GPUMemoryBudget::limit() const
{
    const std::lock_guard lock (state->mutex);
    return state->limit;
}

std::size_t GPUMemoryBudget::charged() const
{
    const std::lock_guard lock (state->mutex);
    return state->charged;
}

void GPUMemoryBudget::setLimit (std::size_t bytes)
{
    const std::lock_guard lock (state->mutex);
    state->limit = bytes;
}

} // namespace qv
