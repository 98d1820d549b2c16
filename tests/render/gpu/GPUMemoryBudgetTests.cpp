/*
 * Covers the accounting of a shared byte budget: resize() grants or refuses a charge's new size,
 * and a charge gives its bytes back when it shrinks, is replaced or is destroyed. Each test builds
 * its own budget, so charged() counts only what that test holds. The last test repeats the
 * bookkeeping from several threads at once.
 */
#include "render/gpu/GPUMemoryBudget.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace qv {
namespace {

constexpr std::size_t mib = std::size_t { 1 } << 20;

TEST (GPUMemoryBudget, RefusesTheChargeThatWouldPassTheLimitAndKeepsTheOthers)
{
    GPUMemoryBudget budget (100 * mib);
    GPUMemoryBudget::Charge first, second;
    ASSERT_TRUE (budget.resize (first, 60 * mib));

    const auto refused = budget.resize (second, 41 * mib);
    ASSERT_FALSE (refused);
    EXPECT_EQ (refused.error(), "its buffers would take 41 MiB of GPU memory, and with the 60 MiB other shaders hold "
                                "that passes the 100 MiB that all shaders may use together");
    EXPECT_EQ (second.bytes(), 0u);
    EXPECT_EQ (budget.charged(), 60 * mib) << "a refusal takes nothing";

    // Exactly up to the limit is allowed.
    ASSERT_TRUE (budget.resize (second, 40 * mib));
    EXPECT_EQ (budget.charged(), 100 * mib);
}

TEST (GPUMemoryBudget, AChargeGivesItsShareBackWhenItGoesOrShrinks)
{
    GPUMemoryBudget budget (100 * mib);
    GPUMemoryBudget::Charge kept;
    ASSERT_TRUE (budget.resize (kept, 70 * mib));
    {
        GPUMemoryBudget::Charge passing;
        // 70 + 50 MiB passes the limit, so `passing` stays empty and its end must not lower the
        // total.
        EXPECT_FALSE (budget.resize (passing, 50 * mib));
        auto moved = std::move (kept);
        EXPECT_EQ (budget.charged(), 70 * mib) << "a move carries the share, it does not copy it";
        // Handed back before the block ends, because `moved` dies there and would return a share
        // it still held.
        kept = std::move (moved);
    }
    // Shrinking is never refused, even under a limit lowered below what is held.
    budget.setLimit (10 * mib);
    ASSERT_TRUE (budget.resize (kept, 20 * mib));
    EXPECT_EQ (budget.charged(), 20 * mib);
    EXPECT_FALSE (budget.resize (kept, 30 * mib)) << "growing past the lowered limit is refused";
    EXPECT_EQ (kept.bytes(), 20 * mib) << "a refused resize leaves the charge as it was";

    kept = {};
    EXPECT_EQ (budget.charged(), 0u);
}

TEST (GPUMemoryBudget, AChargeMayOutliveItsBudget)
{
    GPUMemoryBudget::Charge charge;
    {
        GPUMemoryBudget budget (mib);
        ASSERT_TRUE (budget.resize (charge, mib));
    }
    // Runs after the budget is destroyed, so giving the bytes back must not depend on the budget
    // object still existing.
    charge.release();
    EXPECT_EQ (charge.bytes(), 0u);
}

TEST (GPUMemoryBudget, ChargesTakenAndDroppedOnManyThreadsAddUp)
{
    GPUMemoryBudget budget (std::size_t { 1 } << 40);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&budget] {
            for (int i = 0; i < 2000; ++i)
            {
                GPUMemoryBudget::Charge charge;
                // Sizes differ from round to round, so a give-back of the wrong amount would leave
                // a remainder in the final total.
                ASSERT_TRUE (budget.resize (charge, mib + static_cast<std::size_t> (i)));
            }
        });
    GPUMemoryBudget::Charge held;
    ASSERT_TRUE (budget.resize (held, 3 * mib));
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (budget.charged(), 3 * mib);
}

} // namespace
} // namespace qv
