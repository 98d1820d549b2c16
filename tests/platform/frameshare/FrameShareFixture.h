#pragma once

#include "platform/frameshare/FrameShareDirectory.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qv::test {

// Points the runtime folder into the test's own folder, so the servers a test makes and sees are
// its own.
class FrameShareFixture : public ::testing::Test
{
protected:
    FrameShareFixture() { environment.set ("XDG_RUNTIME_DIR", runtime.path.string()); }

    // A frame whose every pixel differs from its neighbours and from the same pixel of another seed.
    static std::vector<std::uint8_t> pattern (std::uint32_t width, std::uint32_t height, std::uint8_t seed)
    {
        std::vector<std::uint8_t> pixels (std::size_t (width) * height * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t> (i * 7 + seed);
        return pixels;
    }

    qv::testing::TemporaryFolder runtime;
    qv::testing::ScopedEnvironment environment;
};

} // namespace qv::test
