/*
 * Checks the kernel's parameter storage, its event handling and its audio pass-through. Values are
 * stored and read by address, and a slot table maps the addresses onto a dense range with a gap at
 * address 3. Render events reach the same storage through handleOneEvent, and process copies input
 * to output whatever the bypass setting.
 */
#include "plugin/Quorvela_AuV3DSPKernel.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST (Kernel, EveryAddressWithASlotStoresOnlyInItsOwnSlot)
{
    // Runs past 35, the last address with a slot, so that writes beyond the table are shown to be
    // ignored.
    for (AUParameterAddress address = 0; address <= 40; ++address)
    {
        Quorvela_AuV3DSPKernel kernel;
        // 42.5 differs both from the 1 a fresh slot holds and from the 0 read where there is no
        // slot, so the three outcomes can't be confused.
        kernel.setParameter (address, 42.5f);

        const bool hasSlot = address != 3 && address <= 35;
        EXPECT_EQ (kernel.getParameter (address), hasSlot ? 42.5f : 0.0f) << "address " << address;
        for (AUParameterAddress other = 0; other <= 40; ++other)
        {
            if (other != address)
            {
                EXPECT_EQ (kernel.getParameter (other), other == 3 || other > 35 ? 0.0f : 1.0f)
                    << "setting " << address << " changed " << other;
            }
        }
    }
}

TEST (Kernel, SlotTableFollowsTheAddressScheme)
{
    EXPECT_EQ (Quorvela_AuV3DSPKernel::slotForAddress (0), 0u);
    EXPECT_EQ (Quorvela_AuV3DSPKernel::slotForAddress (2), 2u);
    EXPECT_FALSE (Quorvela_AuV3DSPKernel::slotForAddress (3));
    // With address 3 left out, higher addresses move down by one: 4 goes to slot 3 and 35 to slot
    // 34, which makes 35 slots.
    EXPECT_EQ (Quorvela_AuV3DSPKernel::slotForAddress (4), 3u);
    EXPECT_EQ (Quorvela_AuV3DSPKernel::slotForAddress (35), 34u);
    EXPECT_FALSE (Quorvela_AuV3DSPKernel::slotForAddress (36));
}

TEST (Kernel, FaderOneLeavesFaderTwoAlone)
{
    Quorvela_AuV3DSPKernel kernel;
    kernel.setParameter (1, 77.0f);
    kernel.setParameter (0, 50.0f);
    EXPECT_EQ (kernel.getParameter (0), 50.0f);
    EXPECT_EQ (kernel.getParameter (1), 77.0f);
}

TEST (Kernel, ParameterEventsStoreOtherEventsDoNot)
{
    Quorvela_AuV3DSPKernel kernel;
    AURenderEvent parameterEvent;
    parameterEvent.eventType = AURenderEventType::parameter;
    parameterEvent.parameterAddress = 9;
    parameterEvent.value = 12.0f;
    kernel.handleOneEvent (0, parameterEvent);
    EXPECT_EQ (kernel.getParameter (9), 12.0f);

    // The copy keeps address 9, so only its type can explain why 99 doesn't replace 12.
    AURenderEvent ramp = parameterEvent;
    ramp.eventType = AURenderEventType::parameterRamp;
    ramp.value = 99.0f;
    kernel.handleOneEvent (0, ramp);
    EXPECT_EQ (kernel.getParameter (9), 12.0f);
}

TEST (Kernel, ProcessCopiesEachChannelAlsoWhileBypassed)
{
    for (const bool bypassed : { false, true })
    {
        Quorvela_AuV3DSPKernel kernel;
        kernel.setBypass (bypassed);
        std::vector<float> left { 1, 2, 3, 4 }, right { 5, 6, 7, 8 };
        std::vector<float> outLeft (4, 0.0f), outRight (4, 0.0f);
        const float* inputs[] = { left.data(), right.data() };
        float* outputs[] = { outLeft.data(), outRight.data() };

        kernel.process (inputs, outputs, 0, 4);
        EXPECT_EQ (outLeft, left) << "bypassed " << bypassed;
        EXPECT_EQ (outRight, right) << "bypassed " << bypassed;
    }
}

} // namespace
} // namespace qv
