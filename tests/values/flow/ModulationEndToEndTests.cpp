#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "project/Project.h"
#include "project/Track.h"
#include "values/AudioWaveFilter.h"
#include "values/FloatValue.h"
#include "values/LFOSlave.h"
#include "values/Sequencer.h"
#include "values/SequencerStepValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

// Float values of one track mapped to an LFO, a step sequencer, a global macro, the track's
// fader and the audio bass band, ticked frame by frame on the render queue the way a frame
// runs: the clock advances, the band filter measures the frame's spectrum, the project takes
// its level, then every value updates.
class ModulationEndToEnd : public ::testing::Test
{
protected:
    static constexpr float beatsPerFrame = 0.125f;
    static constexpr int binCount = 512;

    void SetUp() override
    {
        lfoValue->setMap (ParameterSourceData (ParameterSource::lfo, 0));
        lfoValue->lfo()->setMultiplier (TimeMultiplier::x64); // one cycle per bar

        sequencedValue->setMap (ParameterSourceData (ParameterSource::sequencer, 0));
        auto& sequencer = *sequencedValue->sequencer();
        sequencer.setActiveSteps (4);
        for (std::size_t step = 0; step < 4; ++step)
            sequencer.stepValues()[step]->setValue (0.2f * static_cast<float> (step + 1));
        sequencer.stepValues()[2]->setActive (false); // held over: plays step 1's value

        macroValue->setMap (ParameterSourceData (ParameterSource::global, 2));
        project.modSources().globals()[2]->setValue (0.7f);

        faderValue->setMap (ParameterSourceData (ParameterSource::fader, 0));
        track.fader().setValueFromControl (0.6f);

        bassValue->setMap (ParameterSourceData (ParameterSource::audioLow, 0));
        bassBand->envelope()->setEnvelopeStyle (EnvelopeStyle::raw);

        // The main side's changes reach the render side before the first frame.
        renderQueue().sync ([] {});
    }

    void TearDown() override { MainQueue::shared().pump(); }

    // The spectrum of a frame: the bass bins (1 to 4 at this band's position) at a level that
    // changes with the frame, everything else silent.
    static std::vector<float> spectrum (int frame)
    {
        std::vector<float> bins (binCount, 0.0f);
        for (int bin = 1; bin <= 4; ++bin)
            bins[static_cast<std::size_t> (bin)] = 0.1f * static_cast<float> (frame % 8);
        return bins;
    }

    void tick (int frame)
    {
        renderQueue().sync ([&]
        {
            project.clock().update (beatsPerFrame * static_cast<float> (frame), project.audioLow(), 0.0f);
            bassBand->process (spectrum (frame));
            project.setAudioLevels (bassBand->envelope()->envelopeRenderOutput(), 0.0f);
            track.fader().update (&track, &project);
            for (auto* value : { lfoValue.get(), sequencedValue.get(), macroValue.get(), faderValue.get(), bassValue.get() })
                value->update (&track, &project);
        });
    }

    // The default range shaping: the threshold window 0..1 with its guard, clamped to 0..1.
    static float shaped (float raw)
    {
        const float t = raw / (1.0f - 0.0f + 1e-7f);
        return t >= 0.0f ? std::min (t, 1.0f) : 0.0f;
    }

    Project project;
    Track track;
    std::shared_ptr<AudioWaveFilter> bassBand = std::make_shared<AudioWaveFilter> (AudioFilterType::lowPass, 0.25f);
    std::shared_ptr<FloatValue> lfoValue = std::make_shared<FloatValue> (0.0f);
    std::shared_ptr<FloatValue> sequencedValue = std::make_shared<FloatValue> (0.0f);
    std::shared_ptr<FloatValue> macroValue = std::make_shared<FloatValue> (0.0f);
    std::shared_ptr<FloatValue> faderValue = std::make_shared<FloatValue> (0.0f);
    std::shared_ptr<FloatValue> bassValue = std::make_shared<FloatValue> (0.0f);
};

TEST_F (ModulationEndToEnd, EachSourceDrivesItsValueFrameByFrame)
{
    const float sequence[] = { 0.2f, 0.4f, 0.4f, 0.8f }; // step 2 is off: step 1's value holds
    float expectedBass = 0.0f;

    for (int frame = 0; frame < 64; ++frame)
    {
        tick (frame);
        SCOPED_TRACE ("frame " + std::to_string (frame));

        const float beat = beatsPerFrame * static_cast<float> (frame);
        const float barPhase = std::fmod (beat * 0.00390625f, 1.0f);

        const float lfoPosition = std::fmod (barPhase * 64.0f, 1.0f);
        EXPECT_EQ (lfoValue->renderedValue(), shaped (0.5f * std::sin (lfoPosition * 6.283185f) + 0.5f));

        const int step = static_cast<int> (std::floor (std::fmod (barPhase * 1024.0f, 4.0f)));
        EXPECT_EQ (sequencedValue->renderedValue(), shaped (sequence[step]));

        EXPECT_EQ (macroValue->renderedValue(), shaped (0.7f));
        EXPECT_EQ (faderValue->renderedValue(), shaped (0.6f));

        // The band learns the bin count on its first frame and measures from the next one on.
        if (frame > 0)
            expectedBass = 0.1f * static_cast<float> (frame % 8);
        EXPECT_NEAR (bassValue->renderedValue(), shaped (expectedBass), 1e-6f);
    }
}

TEST_F (ModulationEndToEnd, AChangeOnTheMainSideIsSeenByTheNextFrame)
{
    tick (0);
    EXPECT_EQ (macroValue->renderedValue(), shaped (0.7f));

    project.modSources().globals()[2]->setValue (0.25f);
    macroValue->scale().setMaxValue (0.5f);
    renderQueue().sync ([] {});
    tick (1);
    EXPECT_EQ (macroValue->renderedValue(), shaped (0.25f) * 0.5f);

    // Unmapping returns the value to its manual input at once.
    macroValue->setMap (std::nullopt);
    macroValue->setValueFromControl (0.3f);
    tick (2);
    EXPECT_EQ (macroValue->renderedValue(), 0.3f);
}

} // namespace
} // namespace qv
