#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace qv {

// A real forward FFT of a frame of N samples through FFTW (single precision), giving N / 2 power
// values in decibels. The transform is exact for every N (no power of two needed, so no sample
// is dropped and no buffer overrun is possible); the plan is made once per size, by resize,
// never per frame. Owned by one analyser and used only on the render queue; the planner itself
// is process-wide and guarded, so analysers of several instances may resize at once.
class FFTHelper
{
public:
    // Added to every power before the decibel conversion: 10 x log10 of it is -128 dB, the floor
    // of every output value.
    static constexpr float kAdjust0DB = 1.5849e-13f;
    // The longest frame transformed; a longer buffer is analysed on its last samples.
    static constexpr int maximumFrameLength = 1 << 16;

    // A transform for frames of frameLength samples (2 to maximumFrameLength; others are kept
    // within that range).
    explicit FFTHelper (int frameLength = 1024);
    ~FFTHelper();

    FFTHelper (const FFTHelper&) = delete;
    FFTHelper& operator= (const FFTHelper&) = delete;

    // Replaces the plan and the work buffers with ones for the new length.
    void resize (int frameLength);

    // The FFTW planner flags of every plan made here.
    static unsigned planFlags() noexcept;

    int frameLength() const noexcept { return length; }
    // Number of output bins, frameLength / 2.
    int binCount() const noexcept { return length / 2; }

    // The powers of the frame, one per bin: (|X_k| / N)^2 + kAdjust0DB, X_k being the discrete
    // Fourier transform of the samples (bin 0 the constant part alone). The samples must number
    // frameLength. Written into powers, which is resized to binCount.
    void computePowers (std::span<const float> samples, std::vector<float>& powers);

    // The same as decibels: 10 x log10 (power), never below -128 dB.
    std::vector<float> computeDecibels (std::span<const float> samples);

private:
    struct Buffers;

    int length = 0;
    std::unique_ptr<Buffers> buffers;
};

} // namespace qv
