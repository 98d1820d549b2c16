/*
 * Draws the shared full-screen pass into a small buffer with a shader that turns texture
 * coordinates into colour, then compares each pixel with the coordinate of its centre. This shows
 * at once that the pass covers the whole target and that its origin is at the bottom left.
 */
#include "GPUTestSupport.h"

#include "platform/gl/GLProgramBuilder.h"
#include "render/gpu/FullScreenPass.h"
#include "render/gpu/GPUBufferPool.h"

#include <gtest/gtest.h>


namespace qv {
namespace {

using test::onRenderThread;
using test::pixelAt;

constexpr const char* vertexSource = R"(#version 330 core
layout (location = 0) in vec2 position;
layout (location = 1) in vec2 textureCoordinate;
out vec2 uv;
void main() { uv = textureCoordinate; gl_Position = vec4 (position, 0.0, 1.0); })";

// Texture coordinates as colour: red grows to the right, green upwards.
constexpr const char* fragmentSource = R"(#version 330 core
in vec2 uv;
out vec4 colour;
void main() { colour = vec4 (uv, 0.0, 1.0); })";

TEST (FullScreenPass, CoversEveryPixelWithCoordinatesFromTheBottomLeft)
{
    onRenderThread ([]
    {
        auto built = buildGLProgram (vertexSource, fragmentSource);
        ASSERT_TRUE (built) << built.error().message();
        const auto& program = built.value();

        GPUBufferPool pool;
        constexpr int width = 8;
        constexpr int height = 4;
        auto target = pool.allocate (width, height, PixelFormat::rgba8);
        // Starts from transparent black, so a pixel the pass misses is caught by its alpha of 0
        // instead of 255.
        target->upload (std::vector<std::uint8_t> (width * height * 4, 0));

        target->bindForDrawing();
        glUseProgram (program.get());
        FullScreenPass::shared().draw();
        glUseProgram (0);
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
        ASSERT_EQ (glGetError(), static_cast<GLenum> (GL_NO_ERROR));

        const auto pixels = test::readPixels (*target);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Each pixel shows the coordinate of its centre.
                const test::Pixel expected { static_cast<int> ((x + 0.5) / width * 255.0 + 0.5),
                                             static_cast<int> ((y + 0.5) / height * 255.0 + 0.5), 0, 255 };
                // For pixel (0, 0), 0.5 / 8 x 255 + 0.5 is cut to 16 and 0.5 / 4 x 255 + 0.5 to
                // 32. The tolerance of 2 leaves room for rounding.
                ASSERT_TRUE (test::near (pixelAt (pixels, width, x, y), expected, 2)) << x << "," << y;
            }
    });
}

} // namespace
} // namespace qv
