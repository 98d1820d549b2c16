// qv-render: renders a project headless through the main renderer for a number of frames and
// writes the last one (and, when asked, every one) as a PNG. A developer tool for trying projects
// and for tests.

#include "ProjectFile.h"
#include "ProjectRenderOptions.h"
#include "ShaderProblems.h"
#include "StopSignals.h"

#include "audio/DSPProcessor.h"
#include "platform/audio/AudioFileReader.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLPlatform.h"
#include "platform/image/PNGEncoder.h"
#include "platform/juce/JucePainter.h"
#include "project/Chain.h"
#include "project/Project.h"
#include "project/Track.h"
#include "render/chain/LayerSource.h"
#include "render/chain/VideoEffect.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/isf/ISFImageQueue.h"
#include "render/loop/SharedRenderSettings.h"
#include "render/renderer/ISFRenderer.h"
#include "sources/generated/scene/SceneSources.h"
#include "sources/video/VideoSources.h"
#include "values/BeatSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace qv::tools {

namespace {

// A failure to report: the message goes to standard error and the tool exits with status 1.
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A stopping signal arrived: the run ends early, cleaning up as it unwinds.
struct Stopped
{
    int signal;
};

void stopIfAsked()
{
    if (const int signal = StopSignals::received(); signal != 0)
        throw Stopped { signal };
}

// The beat of simulated time: frame i is at i / fps seconds at 120 BPM, whatever the wall clock
// says, so a run gives the same pictures every time.
class FrameBeat final : public BeatSource
{
public:
    explicit FrameBeat (double framesPerSecond) : fps (framesPerSecond) {}

    void setFrame (int index) noexcept { frame.store (index); }
    // The simulated time of the current frame.
    double seconds() const noexcept { return static_cast<double> (frame.load()) / fps; }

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

    if (const auto written = writePNGFile (file, { topFirst, frame.width(), frame.height(), rowBytes }); ! written)
        throw Failure (written.error().message);
}

// CPU seconds the calling thread has used: on the render thread, what the engine's own work
// costs, which wall time hides when the GL driver shades on other threads.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1e-9;
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

RenderSize pixelSize (int width, int height)
{
    RenderSize size;
    size.width = width;
    size.height = height;
    return size;
}

// A documents folder of the run's own: the files of the online shaders a project holds are
// written into the user folder tree under it, so trying a project leaves nothing in the user's
// shader folder. The tree is resolved from the environment at every use, so pointing
// XDG_DOCUMENTS_DIR here for the run is enough. Removed, and the variable restored, when the run
// ends. Main thread, before anything else reads the environment.
class ScratchDocuments
{
public:
    ScratchDocuments()
        : root (std::filesystem::temp_directory_path() / ("qv-render-" + std::to_string (::getpid())))
    {
        if (const char* value = std::getenv (variable))
            previous = value;
        ::setenv (variable, root.c_str(), 1);
    }

    ~ScratchDocuments()
    {
        if (previous.has_value())
            ::setenv (variable, previous->c_str(), 1);
        else
            ::unsetenv (variable);
        std::error_code ignored;
        std::filesystem::remove_all (root, ignored);
    }

    ScratchDocuments (const ScratchDocuments&) = delete;
    ScratchDocuments& operator= (const ScratchDocuments&) = delete;

private:
    static constexpr const char* variable = "XDG_DOCUMENTS_DIR";

    std::filesystem::path root;
    std::optional<std::string> previous;
};

// The renderer attached to the project for the run; detached on the render queue, where its GL
// objects live, however the run ends.
class AttachedRenderer
{
public:
    AttachedRenderer (const std::shared_ptr<Project>& project, std::shared_ptr<BeatSource> beat)
    {
        renderer->setBeatSource (std::move (beat));
        renderer->attach (project, nullptr);
    }

    ~AttachedRenderer()
    {
        renderQueue().sync ([this] { renderer->attach (nullptr, nullptr); });
    }

    AttachedRenderer (const AttachedRenderer&) = delete;
    AttachedRenderer& operator= (const AttachedRenderer&) = delete;

    ISFRenderer& operator*() const noexcept { return *renderer; }
    ISFRenderer* operator->() const noexcept { return renderer.get(); }

private:
    std::shared_ptr<ISFRenderer> renderer = std::make_shared<ISFRenderer>();
};

// The audio file the analyser hears, in step with the simulated clock: before each frame the
// analyser takes the block of the file's first channel that ends at the frame's time, as a host
// would hand it over, and analyses it on the render queue, so the frame's parameter pass reads
// the levels of the audio up to its own moment. The analyser's band envelopes run on the same
// clock, so a run gives the same pictures every time.
class HeardAudio
{
public:
    // The frames of each analysed block: the size the media player hands the analyser.
    static constexpr int blockFrames = 512;

    HeardAudio (const std::filesystem::path& file, const std::shared_ptr<Project>& project, std::shared_ptr<const FrameBeat> beat)
        : heard (project)
    {
        auto opened = AudioFileReader::open (file);
        if (! opened)
            throw Failure (opened.error());
        reader = std::move (*opened);

        analyser->setEnvelopeClock ([beat] { return beat->seconds(); });
        analyser->setIsActive (true);
        project->attachAnalyser (analyser);
        // The calculator starts at another rate: a first tick at the file's own takes it on.
        renderQueue().sync ([this] {
            analyser->storeLastSamples ({}, rate());
            analyser->analyze();
        });
    }

    ~HeardAudio()
    {
        if (const auto project = heard.lock())
            project->attachAnalyser (nullptr);
        renderQueue().sync ([] {});
    }

    HeardAudio (const HeardAudio&) = delete;
    HeardAudio& operator= (const HeardAudio&) = delete;

    // Render queue: the block ending at the time, analysed.
    void analyseUpTo (double seconds)
    {
        const auto end = static_cast<std::int64_t> (std::llround (seconds * reader->sampleRate()));
        std::vector<float> block (blockFrames);
        reader->readFirstChannel (end - blockFrames, block);
        analyser->storeLastSamples (std::move (block), rate());
        analyser->analyze();
    }

private:
    float rate() const noexcept { return static_cast<float> (reader->sampleRate()); }

    std::weak_ptr<Project> heard;
    std::unique_ptr<AudioFileReader> reader;
    const std::shared_ptr<DSPProcessor> analyser = std::make_shared<DSPProcessor>();
};

// Whether a source of the project is still opening its media: a movie whose first frame has not
// been decoded yet would leave its layer out of the frame.
bool loadsMedia (const Project& project)
{
    const auto loads = [] (const Chain::EffectList& items) {
        for (const auto& item : items)
            for (auto renderer = item->threadRenderer(); renderer != nullptr;)
            {
                if (const auto* source = renderer->layerSource(); source != nullptr && source->isLoadingMedia())
                    return true;
                renderer = renderer->kind() == RendererKind::effect ? renderer->nestedEffect()->threadRenderer() : nullptr;
            }
        return false;
    };
    for (const auto& track : project.tracks().get())
        for (const auto& chain : track->modules().get())
            if (loads (*chain->videoEffects().snapshot()) || loads (*chain->postFeedback().snapshot()))
                return true;
    return false;
}

// Waits, running what the sources ask of the main thread, until every source has its media.
void waitForMedia (const Project& project)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (120);
    while (loadsMedia (project))
    {
        stopIfAsked();
        if (std::chrono::steady_clock::now() >= end)
            throw Failure ("the project's media did not load within two minutes");
        MainQueue::shared().pump();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    // The decoded frames wait in their players for the next frame to take them.
}

// "a; b; c"
std::string joined (const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

void run (const ProjectRenderOptions& options)
{
    const ScratchDocuments documents;
    installVideoSources();
    installSceneSources();
    // Text and mask pictures are drawn on this thread, the main one, between frames.
    const auto painter = JucePainterScope::acquire();
    const auto project = readProject (options.project);
    stopIfAsked();
    if (options.everyFrameFolder)
    {
        std::error_code error;
        std::filesystem::create_directories (*options.everyFrameFolder, error);
        if (error)
            throw Failure ("cannot make \"" + options.everyFrameFolder->string() + "\": " + error.message());
    }

    setSharedRenderSize (pixelSize (options.width, options.height));
    const auto beat = std::make_shared<FrameBeat> (options.fps);
    const AttachedRenderer renderer (project, beat);
    std::optional<HeardAudio> audio;
    if (options.audio)
        audio.emplace (*options.audio, project, beat);

    // Each further frame's wall and render-thread CPU milliseconds: the first loads the shaders.
    std::vector<double> furtherWall, furtherCPU;
    for (int frame = 0; frame < options.frames; ++frame)
    {
        stopIfAsked();
        beat->setFrame (frame);
        waitForMedia (*project);
        const bool last = frame + 1 == options.frames;
        std::shared_ptr<GPUBuffer> picture;
        renderQueue().sync ([&] {
            GLPlatform::shared().makeCurrent();
            const auto started = std::chrono::steady_clock::now();
            const double cpuStarted = threadCpuSeconds();
            if (audio)
                audio->analyseUpTo (beat->seconds());
            renderer->render();
            // The time counts the GPU's work too, not only the commands handed to it.
            glFinish();
            const double wall = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count();
            const double cpu = (threadCpuSeconds() - cpuStarted) * 1000.0;
            GPUBufferPool::shared().endFrame();

            if (options.timings)
            {
                std::printf ("frame %04d: %.3f ms wall, %.3f ms render-thread CPU\n", frame, wall, cpu);
                if (frame > 0)
                {
                    furtherWall.push_back (wall);
                    furtherCPU.push_back (cpu);
                }
            }
            picture = std::dynamic_pointer_cast<GPUBuffer> (renderer->latestTexture());
        });

        // A shader that did not load or render leaves its item out of the picture: that frame is
        // not what the project describes.
        if (const auto problems = shaderProblems (*project); ! problems.empty())
            throw Failure ("frame " + std::to_string (frame) + " is not the project's picture: " + joined (problems));

        if (picture == nullptr)
        {
            if (last || options.everyFrameFolder)
                throw Failure ("frame " + std::to_string (frame) + " gave no picture");
        }
        else if (last || options.everyFrameFolder)
            renderQueue().sync ([&] {
                GLPlatform::shared().makeCurrent();
                if (options.everyFrameFolder)
                    writePNG (*picture, *options.everyFrameFolder / everyFrameName (frame));
                if (last)
                    writePNG (*picture, options.output);
            });
        // What the frame asked of the main thread (the parameters of newly loaded scenes), and the
        // images its shaders asked to have decoded, so the next frame has them whatever the
        // machine's speed.
        MainQueue::shared().pump();
        isfImageQueue().sync ([] {});
    }
    stopIfAsked();
    if (! furtherWall.empty())
        std::printf ("each further frame (median of %zu): %.3f ms wall, %.3f ms render-thread CPU\n", furtherWall.size(),
                     median (furtherWall), median (furtherCPU));
}

} // namespace

} // namespace qv::tools

int main (int argc, char** argv)
{
    using namespace qv::tools;

    // First, so that a render stopped at any point still removes its temporary folder.
    StopSignals::install();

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
    catch (const Stopped& stopped)
    {
        std::cerr << "qv-render: stopped by signal " << stopped.signal << "\n";
        return 128 + stopped.signal;
    }
    catch (const std::exception& error)
    {
        std::cerr << "qv-render: " << error.what() << "\n";
        return 1;
    }
}
