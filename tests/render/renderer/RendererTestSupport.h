#pragma once

#include "render/gpu/GPUTestSupport.h"
#include "support/RenderQueue.h"
#include "support/TemporaryFolder.h"
#include "support/TemporaryHome.h"
#include "support/TestPaths.h"

#include "platform/coding/Json.h"
#include "platform/coding/JsonCoder.h"
#include "platform/files/AtomicFile.h"
#include "project/Chain.h"
#include "project/PreviewedEffect.h"
#include "project/Project.h"
#include "project/ProjectAppState.h"
#include "project/Track.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/VideoEffect.h"
#include "render/gpu/GPUBuffer.h"
#include "render/loop/SharedRenderSettings.h"
#include "render/mix/ISFMixer.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "render/wrapper/ISFShaderResponse.h"
#include "values/BeatSource.h"
#include "values/BoolValue.h"
#include "values/FloatValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qv::test {

// The frame size of these tests: small, so llvmpipe draws it at once, and not square, so a
// swapped width and height shows.
inline RenderSize smallSize (int width = 16, int height = 9)
{
    RenderSize size;
    size.width = width;
    size.height = height;
    return size;
}

// Sets the process-wide render size for one test and puts the old one back afterwards.
class ScopedSharedRenderSize
{
public:
    explicit ScopedSharedRenderSize (const RenderSize& size) : previous (sharedRenderSize()) { setSharedRenderSize (size); }
    ~ScopedSharedRenderSize() { setSharedRenderSize (previous); }

    ScopedSharedRenderSize (const ScopedSharedRenderSize&) = delete;
    ScopedSharedRenderSize& operator= (const ScopedSharedRenderSize&) = delete;

private:
    RenderSize previous;
};

// A home of the test's own, whose shader folder the scene wrappers over the test shaders write
// their files into, whether they are made or read from a record.
class ShaderLibrary
{
public:
    // A scene over one of the shaders beside these tests, as over an online shader.
    std::shared_ptr<ISFSceneWrapper> scene (const std::string& name) const
    {
        Json record = Json::object();
        record["id"] = name + "-test-shader-id";
        record["title"] = name;
        record["rawFragmentSource"] = readWholeFile (test::sourcePath (QV_RENDERER_TEST_SHADERS) / (name + ".fs"));
        record["rawVertexSource"] = "";
        return std::make_shared<ISFSceneWrapper> (fromJson<ISFShaderResponse> (record));
    }

    std::shared_ptr<VideoEffect> item (const std::string& name) const
    {
        return std::make_shared<VideoEffect> (ISFRenderWrapper::isf (scene (name)));
    }

private:
    testing::TemporaryHome home;
};

// A track over one chain of the items; black-out on, as tracks are made.
inline std::shared_ptr<Track> trackOf (std::vector<std::shared_ptr<VideoEffect>> items)
{
    return Track::make (Track::ChainList { std::make_shared<Chain> (std::move (items)) }, true);
}

// The UI state as far as renderers read it: a previewed item the test sets.
class TestAppState final : public ProjectAppState
{
public:
    void setCurrentTrack (std::shared_ptr<Track>) override {}
    void closeRightPane() override { setPreviewed (nullptr); }
    std::shared_ptr<const PreviewedEffect> previewedFX() const override { return previewed.load(); }

    void setPreviewed (std::shared_ptr<const PreviewedEffect> item) { previewed.store (std::move (item)); }

private:
    std::atomic<std::shared_ptr<const PreviewedEffect>> previewed;
};

// The project's preview mixer lays a previewed item's frame over what is below it as it is, so a
// preview's colour shows unmixed.
inline void previewAtFullStrength (Project& project)
{
    project.previewMixer().blackOut().setIsOn (true);
    project.previewMixer().dryWet().setValueFromControl (1.0f);
}

// A beat the test sets; the tempo is 120 BPM.
class SetBeat final : public BeatSource
{
public:
    explicit SetBeat (double startBeat = 0.0) : current (startBeat) {}
    void set (double newBeat) noexcept { current.store (newBeat); }
    double beatAtTime (std::uint64_t, double) const override { return current.load(); }
    double tempo() const override { return 120.0; }

private:
    std::atomic<double> current;
};

// A colour as 8-bit channels, from a fraction of 255 steps.
inline Pixel eightBit (double red, double green, double blue, double alpha = 1.0)
{
    auto step = [] (double channel) { return static_cast<int> (std::lround (channel * 255.0)); };
    return { step (red), step (green), step (blue), step (alpha) };
}

inline std::string describe (const Pixel& p)
{
    return "(" + std::to_string (p.red) + ", " + std::to_string (p.green) + ", " + std::to_string (p.blue) + ", "
         + std::to_string (p.alpha) + ")";
}

// Render thread: the pixel in the middle of a frame; a frame that is none fails the test.
inline Pixel middlePixel (const std::shared_ptr<FrameBuffer>& frame)
{
    const auto buffer = std::dynamic_pointer_cast<GPUBuffer> (frame);
    if (buffer == nullptr)
    {
        ADD_FAILURE() << "no frame";
        return {};
    }
    return pixelAt (readPixels (*buffer), buffer->width(), buffer->width() / 2, buffer->height() / 2);
}

// Render thread: the width and height of a frame, 0 x 0 for none.
inline std::pair<int, int> sizeOf (const std::shared_ptr<FrameBuffer>& frame)
{
    const auto buffer = std::dynamic_pointer_cast<GPUBuffer> (frame);
    return buffer == nullptr ? std::pair { 0, 0 } : std::pair { buffer->width(), buffer->height() };
}

} // namespace qv::test
