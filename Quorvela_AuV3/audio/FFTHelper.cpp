#include "audio/FFTHelper.h"

#include "platform/VectorClones.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace qv {

namespace {

// FFTW's planner is not thread-safe: every plan is made and destroyed under this lock.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

struct FFTWFree
{
    void operator() (void* memory) const noexcept { fftwf_free (memory); }
};

struct PlanDestroy
{
    void operator() (fftwf_plan_s* plan) const noexcept
    {
        const std::lock_guard lock (plannerLock());
        fftwf_destroy_plan (plan);
    }
};

// The bins computed per call of powersOf: a fixed count, so that the compiler turns its loop into
// vector code.
constexpr std::size_t powerRunLength = 16;

// The powers of count bins of the transform's output (real and imaginary parts interleaved).
template <std::size_t count>
inline void powersOf (const float* __restrict spectrum, float* __restrict powers, float norm) noexcept
{
    for (std::size_t bin = 0; bin < count; ++bin)
    {
        const float re = spectrum[2 * bin] * norm;
        const float im = spectrum[2 * bin + 1] * norm;
        powers[bin] = re * re + im * im + FFTHelper::kAdjust0DB;
    }
}

// powersOf for every bin: whole runs of powerRunLength bins, then the rest, in the widest vectors
// the machine has.
QV_VECTOR_CLONES
void allPowersOf (const float* __restrict spectrum, float* __restrict powers, std::size_t bins, float norm) noexcept
{
    std::size_t bin = 0;
    for (; bin + powerRunLength <= bins; bin += powerRunLength)
        powersOf<powerRunLength> (spectrum + 2 * bin, powers + bin, norm);
    for (; bin < bins; ++bin)
        powersOf<1> (spectrum + 2 * bin, powers + bin, norm);
}

int clampLength (int frameLength) noexcept
{
    return std::clamp (frameLength, 2, FFTHelper::maximumFrameLength);
}

} // namespace

// FFTW's aligned input and output arrays and the plan between them.
struct FFTHelper::Buffers
{
    std::unique_ptr<float, FFTWFree> input;
    std::unique_ptr<fftwf_complex, FFTWFree> output;
    std::unique_ptr<fftwf_plan_s, PlanDestroy> plan;

    explicit Buffers (int length)
        : input (fftwf_alloc_real (static_cast<std::size_t> (length))),
          output (fftwf_alloc_complex (static_cast<std::size_t> (length / 2 + 1)))
    {
        if (input == nullptr || output == nullptr)
            throw std::bad_alloc();
        const std::lock_guard lock (plannerLock());
        plan.reset (fftwf_plan_dft_r2c_1d (length, input.get(), output.get(), planFlags()));
        if (plan == nullptr)
            throw std::bad_alloc();
    }
};

unsigned FFTHelper::planFlags() noexcept
{
    // An estimated plan: made at once, and the same on every run, so results repeat. The input
    // is a copy that each transform may overwrite.
    return FFTW_ESTIMATE | FFTW_DESTROY_INPUT;
}

FFTHelper::FFTHelper (int frameLength)
{
    resize (frameLength);
}

FFTHelper::~FFTHelper() = default;

void FFTHelper::resize (int frameLength)
{
    const int newLength = clampLength (frameLength);
    if (newLength == length && buffers != nullptr)
        return;
    buffers = std::make_unique<Buffers> (newLength);
    length = newLength;
}

void FFTHelper::computePowers (std::span<const float> samples, std::vector<float>& powers)
{
    const auto count = static_cast<std::size_t> (length);
    const auto bins = static_cast<std::size_t> (binCount());
    powers.resize (bins);

    // Fewer samples than the frame are padded with silence; more are cut to the frame.
    const auto taken = std::min (samples.size(), count);
    std::memcpy (buffers->input.get(), samples.data(), taken * sizeof (float));
    std::fill (buffers->input.get() + taken, buffers->input.get() + count, 0.0f);

    fftwf_execute (buffers->plan.get());

    // Scaled by 1 / N: a full-scale sine in the middle of a bin reads 0.25 (-6 dB), the constant
    // part reads the mean squared.
    const float norm = 1.0f / static_cast<float> (length);
    allPowersOf (&buffers->output.get()[0][0], powers.data(), bins, norm);
}

std::vector<float> FFTHelper::computeDecibels (std::span<const float> samples)
{
    std::vector<float> values;
    computePowers (samples, values);
    for (auto& value : values)
        value = 10.0f * std::log10 (value);
    return values;
}

} // namespace qv
