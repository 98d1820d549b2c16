// isf-render: renders an ISF shader headless for a number of frames and writes the last one as
// a PNG. A developer tool for trying shaders and for tests.

#include "InputValue.h"
#include "RenderOptions.h"
#include "TestPattern.h"

#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GL.h"
#include "platform/image/PNGEncoder.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/isf/ISFImageFile.h"
#include "render/isf/ISFPreparedShader.h"
#include "render/isf/ISFScene.h"

#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::tools {

namespace {

// A failure to report: the message goes to standard error and the tool exits with status 1.
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

std::string_view typeName (ISFInputType type)
{
    for (const auto& each : isfInputTypes)
        if (each.type == type)
            return each.name;
    return "?";
}

void applyValues (ISFScene& scene, const RenderOptions& options)
{
    for (const auto& [name, text] : options.values)
    {
        const ISFInputDescription* input = nullptr;
        for (const auto& each : scene.inputs())
            if (each.name == name)
                input = &each;
        if (input == nullptr)
            throw Failure ("the shader has no input named \"" + name + "\"");
        const auto value = parseInputValue (input->type, text);
        if (! value || ! scene.setValue (name, *value))
            throw Failure ("\"" + text + "\" is not a value for the " + std::string (typeName (input->type)) + " input \"" + name + "\"");
    }
}

bool isEffect (const ISFScene& scene)
{
    for (const auto& input : scene.inputs())
        if (input.name == ISFScene::filterInputName && input.type == ISFInputType::image)
            return true;
    return false;
}

// What is read and decoded before any GL work: the shader with its imported images, and the
// input image, so the render queue only uploads pixels.
struct DecodedFiles
{
    ISFResult<ISFPreparedShader> shader;
    std::optional<ISFImagePixels> input;
};

DecodedFiles decodeFiles (const RenderOptions& options)
{
    DecodedFiles files { readISFShaderFile (options.shader), std::nullopt };
    if (files.shader)
        if (auto decoded = decodeImportedImages (*files.shader); ! decoded)
            files.shader = failure (std::move (decoded).error());
    if (options.input)
    {
        auto image = loadISFImage (*options.input);
        if (! image)
            throw Failure (image.error().message);
        files.input = std::move (image).value();
    }
    return files;
}

std::shared_ptr<GPUBuffer> inputImage (const ISFRenderKit& kit, const RenderOptions& options, const DecodedFiles& files)
{
    if (files.input)
    {
        auto buffer = kit.bufferPool()->allocate (files.input->width, files.input->height, PixelFormat::rgba8);
        buffer->upload (files.input->rgba);
        return buffer;
    }
    auto buffer = kit.bufferPool()->allocate (options.width, options.height, PixelFormat::rgba8);
    buffer->upload (testPatternPixels (options.width, options.height));
    return buffer;
}

void writePNG (const GPUBuffer& frame, const std::filesystem::path& file)
{
    const auto rowBytes = static_cast<std::size_t> (frame.width()) * 4;
    std::vector<std::uint8_t> pixels (rowBytes * static_cast<std::size_t> (frame.height()));
    glBindFramebuffer (GL_READ_FRAMEBUFFER, frame.framebuffer());
    glReadBuffer (GL_COLOR_ATTACHMENT0);
    glPixelStorei (GL_PACK_ALIGNMENT, 4);
    glReadPixels (0, 0, frame.width(), frame.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer (GL_READ_FRAMEBUFFER, 0);

    // GL gives the bottom row first; PNG wants the top row first.
    std::vector<std::uint8_t> flipped (pixels.size());
    for (int row = 0; row < frame.height(); ++row)
        std::memcpy (flipped.data() + static_cast<std::size_t> (frame.height() - 1 - row) * rowBytes,
                     pixels.data() + static_cast<std::size_t> (row) * rowBytes, rowBytes);

    if (const auto written = writePNGFile (file, { flipped, frame.width(), frame.height(), rowBytes }); ! written)
        throw Failure (written.error().message);
}

void renderFrames (const ISFRenderKit& kit, const RenderOptions& options, DecodedFiles& files)
{
    ISFScene scene (kit);
    if (const auto loaded = scene.usePrepared (std::move (files.shader), options.shader); ! loaded)
        throw Failure (options.shader.string() + ": " + loaded.error().describe());
    applyValues (scene, options);

    // An effect runs over the given image or the test pattern; a generator needs none.
    if (options.input || isEffect (scene))
        scene.setFilterInputImageBuffer (inputImage (kit, options, files));

    std::shared_ptr<GPUBuffer> frame;
    for (int i = 0; i < options.frames; ++i)
    {
        frame = scene.allocAndRenderToBuffer (options.width, options.height, i / options.fps);
        if (frame == nullptr)
            throw Failure (options.shader.string() + ": frame " + std::to_string (i) + ": "
                           + (scene.renderError() ? scene.renderError()->describe() : std::string ("nothing was rendered")));
    }
    writePNG (*frame, options.output);
}

// GL work runs on the render queue, as in the plug-in.
void render (const RenderOptions& options)
{
    auto files = decodeFiles (options);
    renderQueue().sync ([&] {
        const ISFRenderKit kit;
        if (kit.context() == nullptr)
            throw Failure ("no OpenGL context could be made");
        kit.context()->makeCurrent();
        renderFrames (kit, options, files);
    });
}

} // namespace

} // namespace qv::tools

int main (int argc, char** argv)
{
    using namespace qv::tools;

    const std::vector<std::string> arguments (argv + 1, argv + argc);
    const auto parsed = parseRenderOptions (arguments);
    if (! parsed)
    {
        std::cerr << "isf-render: " << parsed.error() << "\n" << usage << "\n";
        return 2;
    }

    try
    {
        render (parsed.value());
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "isf-render: " << error.what() << "\n";
        return 1;
    }
}
