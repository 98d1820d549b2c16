#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <memory>
#include <string>

namespace qv {

// The GPU memory that holders of long-lived buffers (the named buffers of shader scenes) may take
// together, and what each holder has taken of it: one budget for every scene of every track and
// instance in the process, so that many moderate shaders cannot add up to more than the device
// has. Thread-safe: charges are resized on the render thread and may be dropped on any.
class GPUMemoryBudget
{
    struct State;

public:
    // One holder's share of the budget, given back when the charge goes. Move-only.
    class Charge
    {
    public:
        // Holds nothing.
        Charge() = default;
        ~Charge();
        Charge (Charge&& other) noexcept;
        Charge& operator= (Charge&& other) noexcept;
        Charge (const Charge&) = delete;
        Charge& operator= (const Charge&) = delete;

        std::size_t bytes() const noexcept { return held; }
        // Gives the share back now.
        void release() noexcept;

    private:
        friend class GPUMemoryBudget;
        std::shared_ptr<State> state;
        std::size_t held = 0;
    };

    explicit GPUMemoryBudget (std::size_t limitBytes);
    ~GPUMemoryBudget();

    GPUMemoryBudget (const GPUMemoryBudget&) = delete;
    GPUMemoryBudget& operator= (const GPUMemoryBudget&) = delete;

    // Makes the charge hold `bytes` (taking it into this budget if it held nothing). Refused, with
    // the charge left as it was, when the other charges and `bytes` together would pass the limit;
    // the error text says how much was asked, how much others hold and the limit. Shrinking is
    // never refused.
    Result<void, std::string> resize (Charge& charge, std::size_t bytes);

    std::size_t limit() const;
    // What every charge holds together.
    std::size_t charged() const;

    // A smaller or larger limit from now on; charges already held are kept even above it. For
    // tests, which cannot allocate gigabytes to reach the real one.
    void setLimit (std::size_t bytes);

private:
    std::shared_ptr<State> state;
};

} // namespace qv
