/*
 * Converts a rational media time to seconds in double precision.
 */
#include "values/MediaTime.h"

namespace qv {

double MediaTime::seconds() const noexcept
{
    if (timescale <= 0)
        return 0.0;
    return static_cast<double> (value) / static_cast<double> (timescale);
}

} // namespace qv
