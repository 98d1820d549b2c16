#include "values/LogScale.h"

#include <cmath>

namespace qv {

int logScaledIndex (int binCount, float position) noexcept
{
    if (binCount <= 0)
        return -1;

    const float bins = static_cast<float> (binCount);
    const float index = std::round (std::pow (10.0f, std::log10 (bins) * position));

    // Compared as floats before converting, so huge or undefined results stay in range.
    if (! (index > 0.0f))
        return 0;
    if (index >= bins - 1.0f)
        return binCount - 1;
    return static_cast<int> (index);
}

} // namespace qv
