// Decoding a 1080p H.264 movie and a 1080p Hap movie through the video player against the ffmpeg
// program decoding the same file with the same thread count, side by side: frames per second of
// each and their ratio (mark: 0.9 or more), and the
// render thread's time per frame spent handing the decoded picture to GL, p50 and p99 of its wall
// time (with the GL work finished) and p50 of its own CPU time for the upload and for issuing the
// conversion pass. ffmpeg's side is its own decode time ("-benchmark" real time), without the
// program's start-up; the player's is its render thread asking for each frame in turn, as a
// render loop running flat out would. Each movie plays twice: with the conversion the player
// chooses for this GL driver, and with the GPU conversion pass forced, so both paths show on
// every machine. Beside each rate, the CPU time a frame costs (all threads, user and system): on
// a machine that others load, the rates move from run to run while the CPU times hold.
//
// ffmpeg runs two ways. "decode" ("-f null -") only decodes: its frames stay in the decoder's own
// pixel format, Y'CbCr planes for H.264. "rgba" ("-pix_fmt rgba -f null -") also converts each
// frame to RGBA with swscale, as the player must where it hands RGBA to the render thread (a
// software GL driver, whose shading would cost more than the worker's conversion). The like-for-
// like side is the one whose output matches the player's: "rgba" where the player turns Y'CbCr
// into RGBA; "decode" where it hands over planes or Hap textures, and for Hap decoded to RGBA,
// which ffmpeg's Hap decoder already gives out as four bytes a pixel (its "-pix_fmt rgba" adds a
// needless repacking pass). Both ratios print; the mark reads the like-for-like one. The player's side also uploads every frame into a GL texture, which
// neither ffmpeg side does: that cost shows in the upload columns.
//
// The three runs take turns, round after round, and each round prints; the last line of a movie
// gives the medians over the rounds, so a burst of other work on a shared machine moves one round,
// not the figure.
//
//     qv_bench_video_decode [THREADS] [chosen|gpu] [h264|hap] [ROUNDS]
//         (default: 4 threads, both conversions, both movies, 3 rounds)

#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLPlatform.h"
#include "render/gpu/GPUBufferPool.h"
#include "sources/video/AVPlayerWithSeek.h"

#include "BenchMachine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int frames = 300;

bool run (const std::string& command)
{
    return std::system (command.c_str()) == 0;
}

std::filesystem::path makeMovie (const std::filesystem::path& folder, const std::string& name, const std::string& codec)
{
    const auto file = folder / name;
    const auto command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=1920x1080:r=30 -frames:v "
                       + std::to_string (frames) + " " + codec + " '" + file.string() + "'";
    if (! run (command))
    {
        std::fprintf (stderr, "could not make %s with ffmpeg\n", name.c_str());
        std::exit (1);
    }
    return file;
}

struct Rate
{
    double framesPerSecond = 0;
    double cpuMillisecondsPerFrame = 0;
};

// CPU seconds this process has used so far, all its threads, user and system.
double processCpuSeconds()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& time) { return static_cast<double> (time.tv_sec) + 1e-6 * static_cast<double> (time.tv_usec); };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

// ffmpeg's own real time for the decode ("-benchmark": from its first packet to its last frame),
// so the program's start-up does not count against it, and its CPU time over the same span.
// output: what ffmpeg does with each frame before the null muxer drops it.
Rate ffmpegFramesPerSecond (const std::filesystem::path& movie, int threads, const char* output)
{
    const auto command = "ffmpeg -hide_banner -loglevel info -nostdin -benchmark -threads " + std::to_string (threads)
                       + " -i '" + movie.string() + "' " + output + " -f null - 2>&1";
    std::FILE* printed = ::popen (command.c_str(), "r");
    if (printed == nullptr)
        return {};
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    char line[512];
    while (std::fgets (line, sizeof line, printed) != nullptr)
        if (const char* found = std::strstr (line, "rtime="))
        {
            seconds = std::atof (found + 6);
            const char* user = std::strstr (line, "utime=");
            const char* system = std::strstr (line, "stime=");
            cpuSeconds = (user != nullptr ? std::atof (user + 6) : 0.0) + (system != nullptr ? std::atof (system + 6) : 0.0);
        }
    ::pclose (printed);
    if (seconds <= 0.0)
        return {};
    return { frames / seconds, 1000.0 * cpuSeconds / frames };
}

struct PlayerRun
{
    double framesPerSecond = 0;
    double cpuMillisecondsPerFrame = 0;
    double uploadP50 = 0;
    double uploadP99 = 0;
    // The render thread's own CPU time, p50: handing the pixels to GL, issuing the conversion.
    double uploadCpuP50 = 0;
    double conversionCpuP50 = 0;
    // The render thread's own CPU time over the run, a frame's share: uploads and the asking.
    double renderCpuPerFrame = 0;
    const char* form = "";
};

using qv::bench::median;
using qv::bench::percentile;

const char* describe (qv::PictureForm form)
{
    switch (form)
    {
        case qv::PictureForm::rgba: return "RGBA";
        case qv::PictureForm::yuvPlanes: return "planes";
        case qv::PictureForm::hapTextures: return "DXT";
    }
    return "?";
}

// Every frame in order through the player, as the render loop asks for them: on the render
// thread, each frame is asked for and, once the worker has it, uploaded into a pooled buffer;
// the next frame is asked for as soon as one is shown. Only the time spent in pixelBuffer
// (with the upload finished) counts as upload.
PlayerRun playerFramesPerSecond (const std::filesystem::path& movie, int threads, qv::PictureConversion conversion)
{
    qv::AVPlayerWithSeek::Options options;
    options.isPlaying = false;
    options.isSynced = true;
    options.decodeThreads = threads;
    options.conversion = conversion;
    const auto player = qv::AVPlayerWithSeek::create (movie.string(), options);
    while (qv::renderQueue().sync ([&] { return player->totalFrames(); }) == 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    std::vector<double> uploads;
    std::vector<double> uploadCpu;
    std::vector<double> conversionCpu;
    qv::PictureForm form = qv::PictureForm::rgba;
    Clock::time_point started;
    Clock::time_point ended;
    double cpuStarted = 0;
    double cpuEnded = 0;
    double renderCpuStarted = 0;
    double renderCpuEnded = 0;
    qv::renderQueue().sync ([&] {
        qv::GLPlatform::shared().makeCurrent();
        // Frame N at step N: no offset on the synced clock, so the movie plays once from its start.
        player->setSyncOffset (0.0f);
        started = Clock::now();
        cpuStarted = processCpuSeconds();
        renderCpuStarted = qv::bench::threadCpuSeconds();
        for (int frame = 0; frame < frames; ++frame)
        {
            player->seek ((static_cast<float> (frame) + 0.5f) / frames);
            for (;;)
            {
                const auto before = Clock::now();
                player->pixelBuffer (&qv::GPUBufferPool::shared());
                const bool shown = player->shownFrame() == frame;
                if (shown)
                {
                    // Only a poll that uploaded has GL work to wait for.
                    glFinish();
                    uploads.push_back (Milliseconds (Clock::now() - before).count());
                    uploadCpu.push_back (player->uploadTimings().uploadMilliseconds);
                    conversionCpu.push_back (player->uploadTimings().conversionMilliseconds);
                    form = player->shownForm();
                    // One rendered frame: the pool's free textures wait frames, not polls.
                    qv::GPUBufferPool::shared().endFrame();
                    break;
                }
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        }
        ended = Clock::now();
        cpuEnded = processCpuSeconds();
        renderCpuEnded = qv::bench::threadCpuSeconds();
    });
    PlayerRun result;
    result.framesPerSecond = frames / Seconds (ended - started).count();
    result.cpuMillisecondsPerFrame = 1000.0 * (cpuEnded - cpuStarted) / frames;
    result.renderCpuPerFrame = 1000.0 * (renderCpuEnded - renderCpuStarted) / frames;
    result.uploadCpuP50 = median (uploadCpu);
    result.conversionCpuP50 = median (conversionCpu);
    result.form = describe (form);
    result.uploadP50 = median (uploads);
    result.uploadP99 = percentile (uploads, 0.99);
    return result;
}

} // namespace

int main (int argc, char** argv)
{
    const int threads = argc > 1 ? std::max (1, std::atoi (argv[1])) : 4;
    const std::string onlyConversion = argc > 2 ? argv[2] : "";
    const std::string onlyMovie = argc > 3 ? argv[3] : "";
    const int rounds = argc > 4 ? std::max (1, std::atoi (argv[4])) : 3;
    const auto folder = std::filesystem::temp_directory_path() / ("qv-bench-video-" + std::to_string (::getpid()));
    std::filesystem::create_directories (folder);

    struct Movie
    {
        const char* label;
        const char* key;
        const char* file;
        const char* codec;
        // ffmpeg's decoder gives out packed RGB, four bytes a pixel, as the player's RGBA.
        bool decodesToRgb;
    };
    constexpr Movie movies[] = {
        { "H.264 1080p", "h264", "h264.mp4", "-pix_fmt yuv420p -c:v libx264 -preset veryfast", false },
        { "Hap 1080p", "hap", "hap.mov", "-c:v hap -format hap", true },
    };

    qv::bench::printMachine (qv::GLPlatform::shared().renderer().c_str());
    std::printf ("ffmpeg decode: -f null (frames in the decoder's format); ffmpeg rgba: -pix_fmt rgba -f null\n");
    std::printf ("cpu/f: CPU time a frame costs, all threads; render/f: the player's render thread alone; cpu ratio: the\n"
                 "like-for-like ffmpeg side's cpu/f over the player's, the rate ratio two busy cores would give\n");
    std::printf ("%-12s %-10s %-7s %7s %10s %10s %10s %7s %7s %5s %10s %10s %10s %10s %9s %9s %9s %9s %9s\n", "movie",
                 "conversion", "form", "threads", "ff decode", "ff rgba", "player", "ratio/d", "ratio/r", "like", "upload p50",
                 "upload p99", "upload cpu", "pass cpu", "cpu/f d", "cpu/f r", "cpu/f pl", "render/f", "cpu ratio");
    struct Conversion
    {
        const char* label;
        qv::PictureConversion conversion;
    };
    const Conversion conversions[] = { { "chosen", qv::PictureConversion::automatic }, { "gpu pass", qv::PictureConversion::gpu } };
    const auto ratio = [] (double player, double baseline) { return baseline > 0.0 ? player / baseline : 0.0; };
    for (const auto& movie : movies)
    {
        if (! onlyMovie.empty() && onlyMovie != movie.key)
            continue;
        const auto file = makeMovie (folder, movie.file, movie.codec);
        for (const auto& each : conversions)
        {
            if (! onlyConversion.empty() && onlyConversion != (each.conversion == qv::PictureConversion::gpu ? "gpu" : "chosen"))
                continue;
            struct Round
            {
                Rate decodeOnly;
                Rate toRgba;
                PlayerRun player;
                // The player's rate over each ffmpeg side's, and the like-for-like side's CPU time a
                // frame over the player's.
                double ratioToDecode = 0;
                double ratioToRgba = 0;
                double cpuRatio = 0;
            };
            // RGBA on both sides where the player converts Y'CbCr on its worker; otherwise the
            // decoder's own output on both.
            const auto rgbaAlike = [&] (const PlayerRun& player) { return std::strcmp (player.form, "RGBA") == 0 && ! movie.decodesToRgb; };
            const auto print = [&] (const char* label, const Round& round) {
                std::printf ("%-12s %-10s %-7s %7d %10.1f %10.1f %10.1f %7.2f %7.2f %5s %7.2f ms %7.2f ms %7.2f ms %7.2f ms "
                             "%6.2f ms %6.2f ms %6.2f ms %6.2f ms %9.2f  %s\n",
                             movie.label, each.label, round.player.form, threads, round.decodeOnly.framesPerSecond,
                             round.toRgba.framesPerSecond, round.player.framesPerSecond,
                             round.ratioToDecode, round.ratioToRgba, rgbaAlike (round.player) ? "r" : "d",
                             round.player.uploadP50, round.player.uploadP99, round.player.uploadCpuP50,
                             round.player.conversionCpuP50, round.decodeOnly.cpuMillisecondsPerFrame,
                             round.toRgba.cpuMillisecondsPerFrame, round.player.cpuMillisecondsPerFrame,
                             round.player.renderCpuPerFrame,
                             round.cpuRatio, label);
            };
            std::vector<Round> played;
            for (int round = 0; round < rounds; ++round)
            {
                Round next;
                next.decodeOnly = ffmpegFramesPerSecond (file, threads, "");
                next.toRgba = ffmpegFramesPerSecond (file, threads, "-pix_fmt rgba");
                next.player = playerFramesPerSecond (file, threads, each.conversion);
                next.ratioToDecode = ratio (next.player.framesPerSecond, next.decodeOnly.framesPerSecond);
                next.ratioToRgba = ratio (next.player.framesPerSecond, next.toRgba.framesPerSecond);
                const auto& alike = rgbaAlike (next.player) ? next.toRgba : next.decodeOnly;
                next.cpuRatio = ratio (alike.cpuMillisecondsPerFrame, next.player.cpuMillisecondsPerFrame);
                const auto label = "round " + std::to_string (round + 1) + ", load " + qv::bench::loadAverages();
                print (label.c_str(), next);
                played.push_back (next);
            }
            // Each column's median over the rounds; the ratios are the medians of each round's
            // ratio, since only the sides of one round ran beside each other.
            const auto medianOf = [&] (auto field) {
                std::vector<double> values;
                for (const auto& round : played)
                    values.push_back (field (round));
                return median (values);
            };
            Round middle;
            middle.decodeOnly = { medianOf ([] (const Round& r) { return r.decodeOnly.framesPerSecond; }),
                                  medianOf ([] (const Round& r) { return r.decodeOnly.cpuMillisecondsPerFrame; }) };
            middle.toRgba = { medianOf ([] (const Round& r) { return r.toRgba.framesPerSecond; }),
                              medianOf ([] (const Round& r) { return r.toRgba.cpuMillisecondsPerFrame; }) };
            middle.player = played.front().player;
            middle.player.framesPerSecond = medianOf ([] (const Round& r) { return r.player.framesPerSecond; });
            middle.player.cpuMillisecondsPerFrame = medianOf ([] (const Round& r) { return r.player.cpuMillisecondsPerFrame; });
            middle.player.uploadP50 = medianOf ([] (const Round& r) { return r.player.uploadP50; });
            middle.player.uploadP99 = medianOf ([] (const Round& r) { return r.player.uploadP99; });
            middle.player.uploadCpuP50 = medianOf ([] (const Round& r) { return r.player.uploadCpuP50; });
            middle.player.conversionCpuP50 = medianOf ([] (const Round& r) { return r.player.conversionCpuP50; });
            middle.player.renderCpuPerFrame = medianOf ([] (const Round& r) { return r.player.renderCpuPerFrame; });
            middle.ratioToDecode = medianOf ([] (const Round& r) { return r.ratioToDecode; });
            middle.ratioToRgba = medianOf ([] (const Round& r) { return r.ratioToRgba; });
            middle.cpuRatio = medianOf ([] (const Round& r) { return r.cpuRatio; });
            print ("median", middle);
        }
    }
    std::printf ("target: player fps >= 0.9 x ffmpeg fps, read on the like-for-like ratio (\"like\": d or r)\n");
    std::printf ("load average afterwards: %s\n", qv::bench::loadAverages().c_str());
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
    return 0;
}
