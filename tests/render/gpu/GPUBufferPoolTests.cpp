/*
 * Checks how the pool creates, reuses and releases textures. A buffer returns its texture when the
 * last shared pointer to it goes; a later request of the same size and format gets it back, and
 * endFrame() drops free textures that have waited too long. The tests follow this through GL
 * texture names, glIsTexture and the pool's counters. Work that needs the GL context runs inside
 * onRenderThread, including the pool's destruction.
 */
#include "GPUTestSupport.h"

#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/PixelFormatGL.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <thread>

namespace qv {
namespace {

using test::onRenderThread;

// Holds what GL itself reports about a texture, to be set against what the buffer claims.
struct TextureFacts
{
    int width = 0;
    int height = 0;
    GLint internalFormat = 0;
};

// Needs a current GL context. Reads mipmap level 0 and leaves no 2D texture bound on the active
// unit.
TextureFacts describeTexture (const GPUBuffer& buffer)
{
    TextureFacts facts;
    glBindTexture (GL_TEXTURE_2D, buffer.texture());
    glGetTexLevelParameteriv (GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &facts.width);
    glGetTexLevelParameteriv (GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &facts.height);
    glGetTexLevelParameteriv (GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &facts.internalFormat);
    glBindTexture (GL_TEXTURE_2D, 0);
    return facts;
}

// Pairs a requested size with the size the pool should really give.
struct SizeCase
{
    int askedWidth;
    int askedHeight;
    PixelFormat format;
    int width;
    int height;

    // GoogleTest calls this to show the parameter in its messages instead of raw bytes.
    friend void PrintTo (const SizeCase& c, std::ostream* out)
    {
        *out << c.askedWidth << "x" << c.askedHeight << " " << describe (c.format);
    }
};

class GPUBufferPoolSizes : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P (GPUBufferPoolSizes, GiveATextureOfTheClampedSizeAndFormat)
{
    const auto c = GetParam();
    onRenderThread ([&c]
    {
        GPUBufferPool pool;
        auto buffer = pool.allocate (c.askedWidth, c.askedHeight, c.format);
        ASSERT_NE (buffer, nullptr);
        EXPECT_EQ (buffer->width(), c.width);
        EXPECT_EQ (buffer->height(), c.height);
        EXPECT_EQ (buffer->format(), c.format);

        const auto facts = describeTexture (*buffer);
        EXPECT_EQ (facts.width, c.width);
        EXPECT_EQ (facts.height, c.height);
        EXPECT_EQ (facts.internalFormat, static_cast<GLint> (glPixelFormat (c.format).internalFormat));

        // A complete framebuffer shows that the texture is attached and that its format can be
        // drawn to.
        glBindFramebuffer (GL_FRAMEBUFFER, buffer->framebuffer());
        EXPECT_EQ (glCheckFramebufferStatus (GL_FRAMEBUFFER), static_cast<GLenum> (GL_FRAMEBUFFER_COMPLETE));
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
    });
}

// Each side is clamped by itself to 1..maxSide: -40 x 7 gives 1 x 7, and a side one above maxSide
// is cut without touching the other side's 2.
INSTANTIATE_TEST_SUITE_P (Cases, GPUBufferPoolSizes, ::testing::Values (
    SizeCase { 64, 32, PixelFormat::rgba8, 64, 32 },
    SizeCase { 16, 8, PixelFormat::rgba16f, 16, 8 },
    SizeCase { 8, 16, PixelFormat::rgba32f, 8, 16 },
    SizeCase { 0, 0, PixelFormat::rgba8, 1, 1 },
    SizeCase { -40, 7, PixelFormat::rgba8, 1, 7 },
    SizeCase { 100'000, 2, PixelFormat::rgba8, GPUBufferPool::maxSide, 2 },
    SizeCase { 2, GPUBufferPool::maxSide + 1, PixelFormat::rgba16f, 2, GPUBufferPool::maxSide }));

TEST (GPUBufferPool, ReusesAFreeTextureOnlyForTheSameSizeAndFormat)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        auto first = pool.allocate (64, 64, PixelFormat::rgba8);
        // Noted before the reset, because the pointer is empty afterwards. The returned texture
        // stays alive in the pool, so its name can't be given to a new one.
        const auto firstTexture = first->texture();
        first.reset();

        auto otherFormat = pool.allocate (64, 64, PixelFormat::rgba16f);
        auto otherWidth = pool.allocate (32, 64, PixelFormat::rgba8);
        auto otherHeight = pool.allocate (64, 32, PixelFormat::rgba8);
        for (const auto* other : { otherFormat.get(), otherWidth.get(), otherHeight.get() })
            EXPECT_NE (other->texture(), firstTexture);

        auto same = pool.allocate (64, 64, PixelFormat::rgba8);
        EXPECT_EQ (same->texture(), firstTexture);

        const auto counters = pool.counters();
        // The first request and the three that differ from it create 4 textures; the last one
        // takes back the first, which makes 1 reuse and leaves none free.
        EXPECT_EQ (counters.texturesCreated, 4u);
        EXPECT_EQ (counters.reuses, 1u);
        EXPECT_EQ (counters.freeTextures, 0u);
    });
}

TEST (GPUBufferPool, NeverHandsOutATextureThatIsStillHeld)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        auto a = pool.allocate (16, 16, PixelFormat::rgba8);
        auto b = pool.allocate (16, 16, PixelFormat::rgba8);
        // A second holder keeps the texture out of the pool.
        auto alsoA = a;
        a.reset();
        // Both earlier textures are still held, one through alsoA and one through b, so this
        // request has to create a third.
        auto c = pool.allocate (16, 16, PixelFormat::rgba8);

        EXPECT_NE (a.get(), c.get());
        EXPECT_NE (c->texture(), alsoA->texture());
        EXPECT_NE (c->texture(), b->texture());
        EXPECT_EQ (pool.counters().reuses, 0u);
    });
}

TEST (GPUBufferPool, BufferDroppedOnAnotherThreadComesBackToThePool)
{
    // Kept on the heap so that it can be destroyed on the render thread at the end, while its
    // remaining texture can still be deleted with a GL context.
    auto pool = std::make_unique<GPUBufferPool>();
    auto made = onRenderThread ([&pool] { return pool->allocate (24, 24, PixelFormat::rgba8); });
    const auto texture = made->texture();

    // Values and the texture store may let go of a frame on the main thread.
    std::thread ([held = std::move (made)]() mutable { held.reset(); }).join();
    // The join above makes sure the drop is finished before counting. The texture is already free
    // here, with no endFrame() or other render work needed.
    EXPECT_EQ (pool->counters().freeTextures, 1u);

    // Only the texture's name leaves the lambda; the buffer itself is dropped there again.
    const auto reused = onRenderThread ([&pool] { return pool->allocate (24, 24, PixelFormat::rgba8)->texture(); });
    EXPECT_EQ (reused, texture);
    onRenderThread ([&pool] { pool.reset(); });
}

TEST (GPUBufferPool, SteadyFramesCreateNoTextures)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        // Each frame: a base frame, two effect passes, a float pass; the frame's output is held
        // until the next frame replaces it, as the latest frame of a renderer is.
        std::shared_ptr<GPUBuffer> latest;
        std::uint64_t createdAfterWarmUp = 0;
        for (int frame = 0; frame < 200; ++frame)
        {
            auto base = pool.allocate (320, 180, PixelFormat::rgba8);
            auto pass1 = pool.allocate (320, 180, PixelFormat::rgba8);
            auto pass2 = pool.allocate (320, 180, PixelFormat::rgba8);
            auto floats = pool.allocate (160, 90, PixelFormat::rgba16f);
            // Frame 0 creates three large textures and one float texture. Frame 1 finds only two
            // large ones free, as latest still holds the third, and creates a fourth. From frame 2
            // on three are free again, so the total stays at 5, within the limit of 6 checked
            // below.
            latest = pass2;
            pool.endFrame();
            // Five frames are enough for the pool to settle; any texture created later would make
            // the final counts differ.
            if (frame == 4)
                createdAfterWarmUp = pool.counters().texturesCreated;
        }

        const auto counters = pool.counters();
        EXPECT_EQ (counters.texturesCreated, createdAfterWarmUp);
        EXPECT_LE (counters.texturesCreated, 6u);
        EXPECT_EQ (counters.texturesReleased, 0u);
    });
}

TEST (GPUBufferPool, ReleasesFreeTexturesThatWaitedTooManyFrames)
{
    onRenderThread ([]
    {
        GPUBufferPool pool (GPUBufferPoolLimits { .framesKeptUnused = 3 });
        auto stale = pool.allocate (8, 8, PixelFormat::rgba8);
        auto busy = pool.allocate (8, 8, PixelFormat::rgba32f);
        const auto staleTexture = stale->texture();
        stale.reset();
        busy.reset();

        // The stale texture is unused for three frame ends and must survive them, since the limit
        // is 3. The busy one is taken out each time, which starts its waiting anew.
        for (int frame = 0; frame < 3; ++frame)
        {
            pool.endFrame();
            // One size stays in use every frame, and so in the pool.
            busy = pool.allocate (8, 8, PixelFormat::rgba32f);
            busy.reset();
        }
        EXPECT_EQ (pool.counters().freeTextures, 2u);
        EXPECT_TRUE (glIsTexture (staleTexture));

        // The fourth frame end goes past the limit for the stale texture only. glIsTexture
        // confirms that GL really deleted it, not just that the counter moved.
        pool.endFrame();
        const auto counters = pool.counters();
        EXPECT_EQ (counters.freeTextures, 1u);
        EXPECT_EQ (counters.texturesReleased, 1u);
        EXPECT_FALSE (glIsTexture (staleTexture));
        pool.allocate (8, 8, PixelFormat::rgba32f);
        // Still 2, so the allocation just above was served by the busy texture that stayed in the
        // pool.
        EXPECT_EQ (pool.counters().texturesCreated, 2u);
    });
}

TEST (GPUBufferPool, KeepsFreeTexturesWithinItsByteLimitOldestGoingFirst)
{
    onRenderThread ([]
    {
        // Each 32x32 rgba8 texture takes 4 KiB; room for two free ones.
        GPUBufferPool pool (GPUBufferPoolLimits { .framesKeptUnused = 1000, .maxFreeBytes = 8 * 1024 });
        // Three free textures need 3 x 4 KiB = 12 KiB against a limit of 8 KiB, so one must go.
        // The limit of 1000 frames keeps age from playing a part.
        std::array<std::shared_ptr<GPUBuffer>, 3> buffers;
        for (auto& buffer : buffers)
            buffer = pool.allocate (32, 32, PixelFormat::rgba8);
        const auto oldest = buffers[0]->texture();
        // Dropped in the order they were made, so buffers[0] is the oldest by either measure.
        for (auto& buffer : buffers)
            buffer.reset();

        pool.endFrame();
        const auto counters = pool.counters();
        EXPECT_EQ (counters.freeTextures, 2u);
        EXPECT_LE (counters.freeBytes, 8u * 1024);
        EXPECT_FALSE (glIsTexture (oldest));
    });
}

TEST (GPUBufferPool, BufferOutlivingItsPoolDeletesItsOwnTexture)
{
    onRenderThread ([]
    {
        std::shared_ptr<GPUBuffer> survivor;
        {
            GPUBufferPool pool;
            survivor = pool.allocate (4, 4, PixelFormat::rgba8);
        }
        // The pool is gone by now, yet the texture must live on for as long as the buffer is held.
        // With no pool to return to, dropping the last pointer deletes it, here on the render
        // thread.
        const auto texture = survivor->texture();
        EXPECT_TRUE (glIsTexture (texture));
        survivor.reset();
        EXPECT_FALSE (glIsTexture (texture));
    });
}

TEST (GPUBuffer, UploadReplacesThePixelsAndRefusesTheWrongSize)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        auto buffer = pool.allocate (5, 3, PixelFormat::rgba8);
        const auto pattern = test::patternPixels (5, 3);
        buffer->upload (pattern);
        EXPECT_EQ (test::readPixels (*buffer), pattern);

        // One byte less than the 5 x 3 x 4 = 60 that the buffer needs. The upload must throw
        // before it touches the texture, so the earlier pattern is still there afterwards.
        const std::vector<std::uint8_t> tooShort (5 * 3 * 4 - 1);
        EXPECT_THROW (buffer->upload (tooShort), std::invalid_argument);
        EXPECT_EQ (test::readPixels (*buffer), pattern);
    });
}

} // namespace
} // namespace qv
