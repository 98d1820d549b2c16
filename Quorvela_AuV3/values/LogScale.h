#pragma once

namespace qv {

// The bin that a position between 0 and 1 selects among binCount bins on a logarithmic scale:
// round (binCount ^ position), limited to 0..binCount - 1 and computed in 32-bit floats; -1 when
// there are no bins. A pure function; any thread.
int logScaledIndex (int binCount, float position) noexcept;

} // namespace qv
