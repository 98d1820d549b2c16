#include "values/ValuePool.h"

#include "values/FloatValue.h"
#include "values/MinMaxValue.h"

#include "support/RenderQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace qv::test {

namespace {

std::uintptr_t addressOf (const void* slot)
{
    return reinterpret_cast<std::uintptr_t> (slot);
}

} // namespace

TEST (ValuePool, HandsOutSlotsInAddressOrderAndReusesAFreedOne)
{
    ValuePool pool;
    void* first = pool.allocate();
    void* second = pool.allocate();
    void* third = pool.allocate();

    EXPECT_EQ (addressOf (first) % ValuePool::slotAlignment, 0u);
    EXPECT_EQ (addressOf (second), addressOf (first) + ValuePool::slotSize);
    EXPECT_EQ (addressOf (third), addressOf (second) + ValuePool::slotSize);
    EXPECT_EQ (pool.slotsInUse(), 3u);

    // The lowest free slot goes first, so a new value fills the hole an old one left.
    pool.release (second);
    EXPECT_EQ (pool.allocate(), second);

    for (void* slot : { first, second, third })
        pool.release (slot);
    EXPECT_EQ (pool.slotsInUse(), 0u);
}

TEST (ValuePool, GivesAChunkBackOnceItsLastSlotIsFree)
{
    ValuePool pool;
    std::vector<void*> slots { pool.allocate() };
    while (pool.chunkCount() < 2)
        slots.push_back (pool.allocate());

    // The slot that opened the second chunk is its only one.
    pool.release (slots.back());
    slots.pop_back();
    EXPECT_EQ (pool.chunkCount(), 1u);

    // The last chunk stays for the next value.
    for (void* slot : slots)
        pool.release (slot);
    EXPECT_EQ (pool.chunkCount(), 1u);
    EXPECT_EQ (pool.slotsInUse(), 0u);
}

TEST (ValuePool, TwoThreadsAllocatingAndReleasingNeverShareASlot)
{
    ValuePool pool;
    constexpr int rounds = 2000;
    constexpr int batch = 40;

    // Each thread fills its slots with its own mark and checks it is still there before release:
    // a slot handed to both would carry the other thread's mark.
    const auto work = [&pool] (unsigned char mark, bool& intact)
    {
        std::vector<void*> slots;
        for (int round = 0; round < rounds; ++round)
        {
            for (int i = 0; i < batch; ++i)
            {
                slots.push_back (pool.allocate());
                std::memset (slots.back(), mark, ValuePool::slotSize);
            }
            for (void* slot : slots)
            {
                const auto* bytes = static_cast<const unsigned char*> (slot);
                intact = intact && bytes[0] == mark && bytes[ValuePool::slotSize - 1] == mark;
                pool.release (slot);
            }
            slots.clear();
        }
    };

    bool firstIntact = true;
    bool secondIntact = true;
    std::thread other (work, static_cast<unsigned char> (0xA5), std::ref (secondIntact));
    work (0x5A, firstIntact);
    other.join();

    EXPECT_TRUE (firstIntact);
    EXPECT_TRUE (secondIntact);
    EXPECT_EQ (pool.slotsInUse(), 0u);
}

TEST (ValuePool, AValueAndItsStageEachStartTheirOwnFieldsOnACacheLine)
{
    // A frame reads the fields behind each object's shared-from-this base: placed on a line of
    // their own, a value's step touches one line of the value and one of its stage.
    const auto value = FloatValue::make (0.5f);
    const auto ownFieldsOf = [] (const auto& object, std::size_t baseBytes) { return addressOf (&object) + baseBytes; };
    EXPECT_EQ (ownFieldsOf (*value, sizeof (std::enable_shared_from_this<FloatValue>)) % ValuePool::slotAlignment, 0u);
    EXPECT_EQ (ownFieldsOf (value->scale(), sizeof (std::enable_shared_from_this<MinMaxValue>)) % ValuePool::slotAlignment, 0u);
    // The stage takes the slot after the value's.
    EXPECT_EQ (addressOf (&value->scale()) - addressOf (value.get()), ValuePool::slotSize);
}

TEST (ValuePool, AStageOutlivesItsValueAndAValueOutlivesItsStageView)
{
    auto& pool = ValuePool::shared();
    const auto before = pool.slotsInUse();

    auto value = FloatValue::make (0.5f);
    EXPECT_EQ (pool.slotsInUse(), before + 2) << "the value and its stage each take a slot";

    // A view keeps the stage; the value goes, released on the render thread.
    auto stage = value->scale().shared_from_this();
    onRenderQueue ([released = std::move (value)]() mutable { released.reset(); });
    settle();
    EXPECT_EQ (pool.slotsInUse(), before + 1);

    stage->setMaxValue (0.5f);
    settle();
    const float shaped = onRenderQueue ([&] {
        stage->setInputValue (1.0f);
        stage->renderValue();
        return stage->outputValue();
    });
    EXPECT_FLOAT_EQ (shaped, 0.5f);
    stage.reset();
    EXPECT_EQ (pool.slotsInUse(), before);

    // The other way round: the view lets go of the stage first, the value keeps shaping.
    auto mapped = FloatValue::make (0.0f);
    mapped->setMap (ParameterSourceData (ParameterSource::time, 0));
    auto view = mapped->scale().shared_from_this();
    view->setMinValue (0.25f);
    view.reset();
    settle();
    onRenderQueue ([&] { mapped->update (nullptr, nullptr); });
    EXPECT_FLOAT_EQ (mapped->renderedValue(), 0.25f);
    mapped.reset();
    settle();
    EXPECT_EQ (pool.slotsInUse(), before);
}

} // namespace qv::test
