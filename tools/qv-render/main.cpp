// qv-render: renders a project headless through the main renderer for a number of frames and
// writes the last one (and, when asked, every one) as a PNG. A developer tool for trying projects
// and for tests.

#include "ProjectFile.h"
#include "ProjectRenderOptions.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLPlatform.h"
#include "project/Project.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/loop/SharedRenderSettings.h"
#include "render/renderer/ISFRenderer.h"
#include "render/wrapper/ShaderFolderWriter.h"
#include "values/BeatSource.h"

#include <stb_image_write.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace qv::tools {

namespace {

// A failure to report: the message goes to standard error and the tool exits with status 1.
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The beat of simulated time: frame i is at i / fps seconds at 120 BPM, whatever the wall clock
// says, so a run gives the same pictures every time.
class FrameBeat final : public BeatSource
{
public:
    explicit FrameBeat (double framesPerSecond) : fps (framesPerSecond) {}

    void setFrame (int index) noexcept { frame.store (index); }

    double beatAtTime (std::uint64_t, double) const override
    {
        return static_cast<double> (frame.load()) / fps * tempo() / 60.0;
    }
    double tempo() const override { return 120.0; }

private:
    const double fps;
    std::atomic<int> frame { 0 };
};

// Render thread: the frame as a PNG, top row first.
void writePNG (const GPUBuffer& frame, const std::filesystem::path& file)
{
    const auto rowBytes = static_cast<std::size_t> (frame.width()) * 4;
    const auto rows = static_cast<std::size_t> (frame.height());
    std::vector<std::uint8_t> pixels (rowBytes * rows);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, frame.framebuffer());
    glReadBuffer (GL_COLOR_ATTACHMENT0);
    glPixelStorei (GL_PACK_ALIGNMENT, 4);
    glReadPixels (0, 0, frame.width(), frame.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer (GL_READ_FRAMEBUFFER, 0);

    // GL reads the bottom row first.
    std::vector<std::uint8_t> topFirst (pixels.size());
    for (std::size_t row = 0; row < rows; ++row)
        std::memcpy (topFirst.data() + (rows - 1 - row) * rowBytes, pixels.data() + row * rowBytes, rowBytes);

    if (stbi_write_png (file.c_str(), frame.width(), frame.height(), 4, topFirst.data(), static_cast<int> (rowBytes)) == 0)
        throw Failure ("cannot write \"" + file.string() + "\"");
}

RenderSize pixelSize (int width, int height)
{
    RenderSize size;
    size.width = width;
    size.height = height;
    return size;
}

// A folder of the run's own for the files of the online shaders a project holds, so trying a
// project leaves nothing in the user's shader folder. Removed when the run ends.
class ScratchShaderFolder
{
public:
    ScratchShaderFolder()
        : root (std::filesystem::temp_directory_path() / ("qv-render-" + std::to_string (::getpid()))),
          writer (root / "shaders", root / "shadersTemp")
    {
    }

    ~ScratchShaderFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (root, ignored);
    }

    ScratchShaderFolder (const ScratchShaderFolder&) = delete;
    ScratchShaderFolder& operator= (const ScratchShaderFolder&) = delete;

    const ShaderFileWriter& fileWriter() const noexcept { return writer; }

private:
    std::filesystem::path root;
    ShaderFolderWriter writer;
};

void run (const ProjectRenderOptions& options)
{
    const ScratchShaderFolder shaderFolder;
    const auto project = readProject (options.project, shaderFolder.fileWriter());
    if (options.everyFrameFolder)
    {
        std::error_code error;
        std::filesystem::create_directories (*options.everyFrameFolder, error);
        if (error)
            throw Failure ("cannot make \"" + options.everyFrameFolder->string() + "\": " + error.message());
    }

    setSharedRenderSize (pixelSize (options.width, options.height));
    const auto beat = std::make_shared<FrameBeat> (options.fps);
    const auto renderer = std::make_shared<ISFRenderer>();
    renderer->setBeatSource (beat);
    renderer->attach (project, nullptr);

    for (int frame = 0; frame < options.frames; ++frame)
    {
        beat->setFrame (frame);
        const bool last = frame + 1 == options.frames;
        renderQueue().sync ([&] {
            GLPlatform::shared().makeCurrent();
            const auto started = std::chrono::steady_clock::now();
            renderer->render();
            // The time counts the GPU's work too, not only the commands handed to it.
            glFinish();
            const auto took = std::chrono::steady_clock::now() - started;
            GPUBufferPool::shared().endFrame();

            if (options.timings)
                std::printf ("frame %04d: %.3f ms\n", frame, std::chrono::duration<double, std::milli> (took).count());

            const auto picture = std::dynamic_pointer_cast<GPUBuffer> (renderer->latestTexture());
            if (picture == nullptr)
            {
                if (last || options.everyFrameFolder)
                    throw Failure ("frame " + std::to_string (frame) + " gave no picture");
                return;
            }
            if (options.everyFrameFolder)
                writePNG (*picture, *options.everyFrameFolder / everyFrameName (frame));
            if (last)
                writePNG (*picture, options.output);
        });
        // What the frame asked of the main thread (the parameters of newly loaded scenes).
        MainQueue::shared().pump();
    }

    // GL objects go on the render queue, where the context is.
    renderQueue().sync ([&] { renderer->attach (nullptr, nullptr); });
}

} // namespace

} // namespace qv::tools

int main (int argc, char** argv)
{
    using namespace qv::tools;

    const std::vector<std::string> arguments (argv + 1, argv + argc);
    const auto parsed = parseProjectRenderOptions (arguments);
    if (std::holds_alternative<HelpRequested> (parsed))
    {
        std::cout << projectRenderUsage << "\n\n" << projectRenderHelp;
        return 0;
    }
    if (const auto* problem = std::get_if<std::string> (&parsed))
    {
        std::cerr << "qv-render: " << *problem << "\n" << projectRenderUsage << "\n";
        return 2;
    }

    try
    {
        run (std::get<ProjectRenderOptions> (parsed));
        std::fflush (stdout);
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "qv-render: " << error.what() << "\n";
        return 1;
    }
}
