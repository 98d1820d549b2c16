/*
 * Keeps one loaded shader with its input values and buffers, and renders its passes frame by
 * frame. Loading from a file or from text prepares the shader first and then meets in usePrepared,
 * which builds the program, uploads the images and sets the starting values. The value and target
 * lists run parallel to the header's inputs and targets, so they are rebuilt with each shader and
 * indexed alike everywhere. Rendering sizes the targets, sets the uniforms, draws the passes in
 * order and hands back the last result. Errors from loading and from rendering are remembered
 * separately.
 */
#include "render/isf/ISFScene.h"

#include "platform/Console.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLError.h"
#include "render/gpu/FullScreenPass.h"
#include "render/isf/ISFPreparedShader.h"
#include "render/isf/ISFProgram.h"
#include "render/isf/ISFTranslator.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

namespace qv {

namespace {

bool isImageKind (ISFInputType type) noexcept
{
    return type == ISFInputType::image || type == ISFInputType::audio || type == ISFInputType::audioFFT;
}

// A size expression's result as a side in pixels: floored, at least 1, at most the pool's limit.
int sideFrom (double value) noexcept
{
    // NaN has to be caught by name: it fails both comparisons and would reach the cast, which is
    // undefined for it. 0.4 and negative sizes become 1.
    if (std::isnan (value) || value < 1.0)
        return 1;
    // Capping before the cast keeps it in int range, infinity included. In between, 640.9 becomes
    // 640.
    if (value > GPUBufferPool::maxSide)
        return GPUBufferPool::maxSide;
    return static_cast<int> (std::floor (value));
}

// The value the shader starts with: the header's default in the input's own kind.
ISFValue initialValue (const ISFInputDescription& input)
{
    // An event starts unset whatever default the header gives. Image kinds hold monostate because
    // their content lives in the buffers, not in the values.
    switch (input.type)
    {
        case ISFInputType::event: return false;
        case ISFInputType::boolean: return isfValueAsBool (input.defaultValue);
        case ISFInputType::longInteger: return isfValueAsLong (input.defaultValue);
        case ISFInputType::floatNumber: return isfValueAsFloat (input.defaultValue);
        case ISFInputType::point2D: return isfValueAsPoint (input.defaultValue);
        case ISFInputType::color: return isfValueAsColor (input.defaultValue);
        case ISFInputType::image:
        case ISFInputType::audio:
        case ISFInputType::audioFFT: return std::monostate {};
    }
    return std::monostate {};
}

// The value converted to the input's kind, or none when it cannot be.
std::optional<ISFValue> convertedValue (ISFInputType type, const ISFValue& value)
{
    // The three scalar kinds convert into one another, so a float can set a boolean input. Points
    // and colours are accepted by their own kind alone.
    const bool scalar = std::holds_alternative<bool> (value) || std::holds_alternative<std::int64_t> (value)
                     || std::holds_alternative<float> (value);
    switch (type)
    {
        case ISFInputType::event:
        case ISFInputType::boolean: return scalar ? std::optional<ISFValue> (isfValueAsBool (value)) : std::nullopt;
        case ISFInputType::longInteger: return scalar ? std::optional<ISFValue> (isfValueAsLong (value)) : std::nullopt;
        case ISFInputType::floatNumber: return scalar ? std::optional<ISFValue> (isfValueAsFloat (value)) : std::nullopt;
        case ISFInputType::point2D:
            return std::holds_alternative<ISFPoint> (value) ? std::optional<ISFValue> (value) : std::nullopt;
        case ISFInputType::color:
            return std::holds_alternative<ISFColor> (value) ? std::optional<ISFValue> (value) : std::nullopt;
        case ISFInputType::image:
        case ISFInputType::audio:
        case ISFInputType::audioFFT: return std::nullopt;
    }
    return std::nullopt;
}

// (year, month 1–12, day 1–31, seconds since local midnight).
void currentDate (GLfloat* date)
{
    // to_time_t drops to whole seconds, so the part of a second is recovered by subtracting that
    // time from now. At 13:30:15.25 the last component is 46800 + 1800 + 15 + 0.25 = 48615.25.
    // Late in the day a float still resolves 1/128 second.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t (now);
    std::tm local {};
    // localtime_r fills the caller's struct, where localtime would share one between threads.
    localtime_r (&seconds, &local);
    const auto fraction = std::chrono::duration<double> (now - std::chrono::system_clock::from_time_t (seconds)).count();
    date[0] = static_cast<GLfloat> (local.tm_year + 1900);
    date[1] = static_cast<GLfloat> (local.tm_mon + 1);
    date[2] = static_cast<GLfloat> (local.tm_mday);
    date[3] = static_cast<GLfloat> (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + fraction);
}

// Saturates instead of wrapping: 3000000000 is sent as 2147483647, not as a negative number.
GLint glInt (std::int64_t value) noexcept
{
    return static_cast<GLint> (std::clamp<std::int64_t> (value, std::numeric_limits<GLint>::min(), std::numeric_limits<GLint>::max()));
}

// inputs() returns a reference, so the empty answer needs an object that outlives the call.
const std::vector<ISFInputDescription> noInputs;

} // namespace

// The kit may supply null pointers here; usePrepared checks for them before anything is built.
ISFScene::ISFScene (const ISFRenderKit& kit)
    : context (kit.context()), pool (kit.bufferPool()), copier (kit.bufferCopier())
{
}

// Goes through unload so that the program is deleted with its context current even when the scene
// dies on another thread.
ISFScene::~ISFScene()
{
    unload();
}

// Drops what belongs to the shader. The filter input and the buffers set by key stay, so they
// serve the next shader as well, and loadedPath and lastLoadError are left for the callers to
// manage.
void ISFScene::unload()
{
    if (program != nullptr)
    {
        // GL objects die on the thread that has the context; from anywhere else the render
        // queue deletes them.
        if (context != nullptr && context->isCurrent())
            program.reset();
        else
        {
            // The lambda captures the released program and not the scene, which may be gone by the
            // time the queue runs it.
            auto leftover = std::make_shared<GLProgram> (program->release());
            program.reset();
            renderQueue().async ([leftover] {
                GLPlatform::shared().makeCurrent();
                // Deleting explicitly ties the GL call to this point, right after makeCurrent,
                // instead of to wherever the last shared_ptr happens to be dropped.
                leftover->reset();
            });
        }
    }
    shader = {};
    values.clear();
    targets.clear();
    targetCharge.release();
    importedImages.clear();
    renderedFrames = 0;
    previousRenderTime.reset();
    lastRenderError.reset();
}

// Reads, decodes and builds on the calling thread. No path means no shader, which counts as
// success and also clears the last load error.
ISFResult<void> ISFScene::useFile (const std::optional<std::filesystem::path>& path)
{
    if (! path)
    {
        unload();
        loadedPath.reset();
        lastLoadError.reset();
        return {};
    }

    auto prepared = readISFShaderFile (*path);
    // A decoding error is folded into the prepared result, so reading, parsing and decoding
    // failures all pass through usePrepared, which unloads the old shader and records the error.
    if (prepared)
        if (auto decoded = decodeImportedImages (*prepared); ! decoded)
            prepared = failure (std::move (decoded).error());
    return usePrepared (std::move (prepared), path);
}

ISFResult<void> ISFScene::useSource (std::string_view fragmentShader, std::optional<std::string_view> vertexShader,
                                     const std::filesystem::path& folder)
{
    auto prepared = readISFShaderSource (fragmentShader, vertexShader, folder);
    if (prepared)
        if (auto decoded = decodeImportedImages (*prepared); ! decoded)
            prepared = failure (std::move (decoded).error());
    return usePrepared (std::move (prepared), std::nullopt);
}

// The previous shader goes first, so a failed load leaves the scene empty instead of showing the
// old shader. The path is kept even on failure, next to the error that belongs to it.
ISFResult<void> ISFScene::usePrepared (ISFResult<ISFPreparedShader> prepared, std::optional<std::filesystem::path> path)
{
    unload();
    loadedPath = std::move (path);
    lastLoadError.reset();

    // Unloads again because a failure can come after some members were already filled.
    // lastLoadError is set afterwards and a copy of it is returned.
    const auto fail = [this] (ISFError error) -> ISFResult<void> {
        unload();
        lastLoadError = std::move (error);
        return failure (*lastLoadError);
    };

    if (! prepared)
        return fail (std::move (prepared).error());
    if (context == nullptr || pool == nullptr || copier == nullptr)
        return fail ({ "There is no OpenGL context to load the shader on.", 0 });
    // Later code walks the uploaded images and indexes the program's imported slots with the same
    // number, so the list has to be complete: two imports with no decoded pixels are refused.
    if (prepared->needsImages())
        return fail ({ "The shader's imported images were not decoded before it was loaded.", 0 });

    // Allocation, upload and the build may throw; the catch turns that into a load error, so
    // callers get a result either way.
    try
    {
        context->makeCurrent();
        auto built = ISFProgram::build (prepared->shader, prepared->vertexShader,
                                        isfGLSLVersion (context->majorVersion(), context->minorVersion()));
        if (! built)
            return fail (built.error());

        // Only the upload happens here; the pixels were decoded where the shader was prepared.
        std::vector<std::shared_ptr<GPUBuffer>> images;
        // Uploads go into a local list, and the members are assigned after the last one has gone
        // through.
        for (const auto& pixels : prepared->importedImages)
        {
            auto buffer = pool->allocate (pixels.width, pixels.height, PixelFormat::rgba8);
            buffer->upload (pixels.rgba);
            images.push_back (std::move (buffer));
        }

        shader = std::move (prepared->shader);
        program = std::make_unique<ISFProgram> (std::move (built).value());
        importedImages = std::move (images);
    }
    catch (const std::exception& error)
    {
        return fail ({ std::string ("The shader could not be prepared on the GPU: ") + error.what(), 0 });
    }

    // unload emptied values, so these land at the same indices as the header's inputs.
    for (const auto& input : shader.header.inputs)
        values.push_back (initialValue (input));
    // Fresh entries have no content yet; their sizes are worked out at each frame.
    targets.resize (shader.header.targets.size());
    return {};
}

// The reference points into the loaded shader, so it should not be kept across a load or unload.
const std::vector<ISFInputDescription>& ISFScene::inputs() const noexcept
{
    return isLoaded() ? shader.header.inputs : noInputs;
}

// Inputs without a name are skipped, and with duplicate names the first one wins. The index is
// written on success alone, so callers test the pointer before using it.
const ISFInputDescription* ISFScene::findInput (std::string_view key, std::size_t* index) const
{
    if (! isLoaded())
        return nullptr;
    const auto& all = shader.header.inputs;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].name && *all[i].name == key)
        {
            if (index != nullptr)
                *index = i;
            return &all[i];
        }
    return nullptr;
}

// False means an unknown key or a value of the wrong kind, and the stored value is then unchanged.
// Image inputs refuse every value; they are set through setBuffer.
bool ISFScene::setValue (std::string_view key, const ISFValue& value)
{
    std::size_t index = 0;
    const auto* input = findInput (key, &index);
    if (input == nullptr)
        return false;
    auto converted = convertedValue (input->type, value);
    if (! converted)
        return false;
    values[index] = std::move (*converted);
    return true;
}

bool ISFScene::selectLongOption (std::string_view key, std::int64_t index)
{
    std::size_t position = 0;
    const auto* input = findInput (key, &position);
    if (input == nullptr || input->type != ISFInputType::longInteger)
        return false;
    // Without a list of values there is nothing to choose from, so the index itself becomes the
    // value. Returning here also keeps last below from being -1.
    if (! input->values || input->values->empty())
    {
        values[position] = index;
        return true;
    }
    const auto last = static_cast<std::int64_t> (input->values->size()) - 1;
    // An index outside the list takes the nearest end: with values 10, 20 and 40, index 5 stores
    // 40 and index -1 stores 10.
    values[position] = (*input->values)[static_cast<std::size_t> (std::clamp<std::int64_t> (index, 0, last))];
    return true;
}

// Returns a copy. An image input is found but holds monostate, which differs from the nullopt
// given for an unknown key.
std::optional<ISFValue> ISFScene::value (std::string_view key) const
{
    std::size_t index = 0;
    if (findInput (key, &index) == nullptr)
        return std::nullopt;
    return values[index];
}

void ISFScene::setFilterInputImageBuffer (std::shared_ptr<GPUBuffer> buffer)
{
    filterInput = std::move (buffer);
}

// A null buffer removes the entry, so the map holds no null pointers and imageFor can dereference
// what it finds.
bool ISFScene::setBuffer (std::string_view key, std::shared_ptr<GPUBuffer> buffer)
{
    if (key == filterInputName)
        filterInput = buffer;
    else if (buffer)
        imageInputs.insert_or_assign (std::string (key), std::move (buffer));
    else if (const auto found = imageInputs.find (key); found != imageInputs.end())
        imageInputs.erase (found);

    // The buffer is stored whether or not the shader has such an input, so it can be set before
    // loading. The result tells whether the current shader has an image input of that name.
    const auto* input = findInput (key);
    return input != nullptr && isImageKind (input->type);
}

//==============================================================================
std::shared_ptr<GPUBuffer> ISFScene::allocAndRenderToBuffer (int width, int height, double renderTime)
{
    if (! isLoaded())
        return nullptr;
    try
    {
        auto result = renderFrame (width, height, renderTime);
        lastRenderError.reset();
        return result;
    }
    catch (const std::exception& error)
    {
        ISFError failure { std::string ("The frame could not be rendered: ") + error.what(), 0 };
        // A shader that fails in the same way on each frame prints one line. A successful frame
        // clears the stored error, so the same failure after it is printed again.
        if (lastRenderError != failure)
            consoleLine ("[ISF] " + failure.message);
        lastRenderError = std::move (failure);
        return nullptr;
    }
}

// Needs the context to be current, and leaves the new buffer bound for drawing and the clear
// colour changed.
std::shared_ptr<GPUBuffer> ISFScene::clearedBuffer (int width, int height, PixelFormat format)
{
    auto buffer = pool->allocate (width, height, format);
    buffer->bindForDrawing();
    glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    return buffer;
}

// Resolves names inside size expressions. WIDTH and HEIGHT win over inputs of the same name, and
// an unknown name counts as 0 instead of failing the frame.
double ISFScene::sizeVariable (std::string_view name, int width, int height) const
{
    if (name == "WIDTH")
        return width;
    if (name == "HEIGHT")
        return height;
    std::size_t index = 0;
    if (findInput (name, &index) == nullptr)
        return 0.0;
    return isfValueAsFloat (values[index]);
}

// The reference is good while the scene holds the buffer. emptyImage stands in for inputs without
// one, so renderFrame has to create it before the first call.
const GPUBuffer& ISFScene::imageFor (std::size_t input) const
{
    const auto& name = *shader.header.inputs[input].name;
    if (name == filterInputName)
        return filterInput ? *filterInput : *emptyImage;
    if (const auto found = imageInputs.find (name); found != imageInputs.end())
        return *found->second;
    return *emptyImage;
}

// glUniform calls act on the program in use, so the scene's program has to be active.
void ISFScene::bindImage (const ISFSamplerSlot& slot, const GPUBuffer& buffer)
{
    // Set before the sampler check because a shader may ask for an image's size without sampling
    // it, which leaves the rectangle active and the sampler at -1.
    if (slot.rect >= 0)
        glUniform4f (slot.rect, 0.0f, 0.0f, static_cast<GLfloat> (buffer.width()), static_cast<GLfloat> (buffer.height()));
    if (slot.sampler < 0)
        return;
    glActiveTexture (GL_TEXTURE0 + static_cast<GLenum> (slot.unit));
    glBindTexture (GL_TEXTURE_2D, buffer.texture());
    glUniform1i (slot.sampler, slot.unit);
}

// Sets what stays the same for a whole frame. The values remain in the program between draws, so
// once before the passes is enough; the pass index and render size are set per pass.
void ISFScene::setUniforms (double renderTime, double timeDelta)
{
    if (program->time >= 0)
        glUniform1f (program->time, static_cast<GLfloat> (renderTime));
    if (program->timeDelta >= 0)
        glUniform1f (program->timeDelta, static_cast<GLfloat> (timeDelta));
    // Counts the frames finished before this one, so the first frame sees 0.
    if (program->frameIndex >= 0)
        glUniform1i (program->frameIndex, glInt (renderedFrames));
    if (program->date >= 0)
    {
        GLfloat date[4];
        currentDate (date);
        glUniform4fv (program->date, 1, date);
    }

    const auto& inputs = shader.header.inputs;
    for (std::size_t i = 0; i < inputs.size(); ++i)
    {
        const GLint location = program->inputs[i];
        // Image kinds were given -1 when the program was built, and so were uniforms the compiler
        // removed. The image cases in the switch below just keep it complete.
        if (location < 0)
            continue;
        const auto& value = values[i];
        switch (inputs[i].type)
        {
            case ISFInputType::event:
            case ISFInputType::boolean: glUniform1i (location, isfValueAsBool (value) ? 1 : 0); break;
            case ISFInputType::longInteger: glUniform1i (location, glInt (isfValueAsLong (value))); break;
            case ISFInputType::floatNumber: glUniform1f (location, isfValueAsFloat (value)); break;
            case ISFInputType::point2D:
            {
                const auto point = isfValueAsPoint (value);
                glUniform2f (location, point.x, point.y);
                break;
            }
            case ISFInputType::color:
            {
                const auto colour = isfValueAsColor (value);
                glUniform4f (location, colour.red, colour.green, colour.blue, colour.alpha);
                break;
            }
            case ISFInputType::image:
            case ISFInputType::audio:
            case ISFInputType::audioFFT: break;
        }
    }
}

std::shared_ptr<GPUBuffer> ISFScene::renderFrame (int requestedWidth, int requestedHeight, double renderTime)
{
    context->makeCurrent();
    // Clears errors left by earlier GL code, so the check at the end reports what happened in this
    // frame.
    clearGLErrors();

    const int width = GPUBufferPool::clampSide (requestedWidth);
    const int height = GPUBufferPool::clampSide (requestedHeight);
    // The first frame has nothing to measure from and gets 0. Time running backwards, from 2.0 to
    // 1.5 say, gives 0 as well, not -0.5.
    const double timeDelta = previousRenderTime ? std::max (0.0, renderTime - *previousRenderTime) : 0.0;
    const auto& header = shader.header;

    if (! emptyImage)
        emptyImage = clearedBuffer (1, 1, PixelFormat::rgba8);

    // Sizes are evaluated once per frame, before the first pass. A persistent buffer whose size
    // or format changes starts again from transparent black.
    const auto variable = [&] (std::string_view name) { return sizeVariable (name, width, height); };
    std::size_t targetBytes = 0;
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        const auto& description = header.targets[i];
        auto& target = targets[i];
        // Width and height in these expressions are the clamped frame size. Half of a 1921 pixel
        // width evaluates to 960.5 and becomes 960.
        target.width = sideFrom (description.width.evaluate (variable));
        target.height = sideFrom (description.height.evaluate (variable));
        target.format = description.floatTarget ? PixelFormat::rgba32f : PixelFormat::rgba8;
        // Widened before multiplying, so large sides cannot overflow int. A 1920 by 1080 target at
        // 16 bytes a pixel adds 33177600 bytes, about 31 MiB.
        targetBytes += static_cast<std::size_t> (target.width) * static_cast<std::size_t> (target.height) * bytesPerPixel (target.format);
    }
    // Sizes come from the shader's header: a frame that would take more GPU memory than the
    // budget is refused rather than left to exhaust the device.
    if (targetBytes > maxTargetBytes)
        throw std::runtime_error ("its buffers would take " + std::to_string (targetBytes >> 20) + " MiB, more than the "
                                  + std::to_string (maxTargetBytes >> 20) + " MiB a shader may use");
    // The other scenes of the process hold their share: past what is left, this frame is refused
    // and what already renders keeps rendering.
    if (auto charged = pool->sceneTargetBudget().resize (targetCharge, targetBytes); ! charged)
        throw std::runtime_error (std::move (charged).error());

    // Comes after both budget checks, which throw: a refused frame leaves the persistent content
    // untouched. Persistent targets of matching size and format keep last frame's content, and
    // temporary ones start empty.
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        const auto& description = header.targets[i];
        auto& target = targets[i];
        target.writtenThisFrame = false;
        if (! description.persistent)
            target.content.reset();
        else if (! target.content || target.content->width() != target.width || target.content->height() != target.height
                 || target.content->format() != target.format)
            target.content = clearedBuffer (target.width, target.height, target.format);
    }

    // Other drawing code may have left these on. Blending, for instance, would mix the passes with
    // what the buffer held before.
    glDisable (GL_BLEND);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_SCISSOR_TEST);
    glDisable (GL_CULL_FACE);
    // Has to precede setUniforms, which writes to the program in use.
    glUseProgram (program->name());
    setUniforms (renderTime, timeDelta);

    std::shared_ptr<GPUBuffer> output;
    for (std::size_t passIndex = 0; passIndex < header.passes.size(); ++passIndex)
    {
        const auto& pass = header.passes[passIndex];

        // Every pass draws into a fresh buffer: a pass that reads its own persistent target
        // reads last frame's content, and buffers handed out earlier never change.
        std::shared_ptr<GPUBuffer> destination;
        if (pass.target)
        {
            // A pass with a target takes that target's size and format; the other passes use the
            // frame's size and their own float setting.
            const auto& target = targets[*pass.target];
            destination = pool->allocate (target.width, target.height, target.format);
        }
        else
            destination = pool->allocate (width, height, pass.floatOutput ? PixelFormat::rgba32f : PixelFormat::rgba8);

        destination->bindForDrawing();
        // A recycled texture holds an older frame: clear it unless the pass writes every pixel.
        if (! program->coversEveryPixel)
        {
            glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
            glClear (GL_COLOR_BUFFER_BIT);
        }

        if (program->passIndex >= 0)
            glUniform1i (program->passIndex, static_cast<GLint> (passIndex));
        // The size of this pass's destination, which can differ from the frame's and from one pass
        // to the next.
        if (program->renderSize >= 0)
            glUniform2f (program->renderSize, static_cast<GLfloat> (destination->width()), static_cast<GLfloat> (destination->height()));

        for (std::size_t i = 0; i < header.inputs.size(); ++i)
            if (isImageKind (header.inputs[i].type))
                bindImage (program->inputSamplers[i], imageFor (i));
        for (std::size_t i = 0; i < targets.size(); ++i)
        {
            const auto& target = targets[i];
            // A temporary target drawn by an earlier pass of this frame has content, but a pass
            // drawing into it again reads the empty image. A pass without a target matches no
            // index here.
            const bool ownTemporary = pass.target == i && ! header.targets[i].persistent;
            // With a persistent A and a temporary B, pass 0 drawing A reads last frame's A, and
            // pass 1 reads what pass 0 just drew. B reads as empty until a pass of this frame has
            // written it.
            const bool readable = target.content && (header.targets[i].persistent || target.writtenThisFrame) && ! ownTemporary;
            bindImage (program->targets[i], readable ? *target.content : *emptyImage);
        }
        for (std::size_t i = 0; i < importedImages.size(); ++i)
            bindImage (program->imported[i], *importedImages[i]);

        FullScreenPass::shared().draw (program->defaultVertexStage ? FullScreenPass::Geometry::triangle
                                                                   : FullScreenPass::Geometry::quad);

        // Swapped in after the draw, so the pass sampled the old content while it wrote the new.
        // From here on, later passes see the new buffer.
        if (pass.target)
        {
            targets[*pass.target].content = destination;
            targets[*pass.target].writtenThisFrame = true;
        }
        output = std::move (destination);
    }

    // The textures, the program, the framebuffer and the vertex array stay bound: whatever draws
    // next binds its own, so unbinding here would only give the driver another round of state
    // changes to validate per scene. Unit 0 becomes the active one again, as code that binds a
    // texture to upload into it expects.
    glActiveTexture (GL_TEXTURE0);

    // An event lasts for one drawn frame. If something threw before this point, the event is still
    // set and reaches the next frame.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (header.inputs[i].type == ISFInputType::event)
            values[i] = false;
    // Lets go of the temporaries between frames. If one of them is the result, output still holds
    // it.
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (! header.targets[i].persistent)
            targets[i].content.reset();
    // Reached after the passes, so a frame that threw earlier neither advances the frame index nor
    // moves the time the next delta is measured from.
    ++renderedFrames;
    previousRenderTime = renderTime;

    // The last pass's target may have its own size; the caller gets the size it asked for.
    if (output->width() != width || output->height() != height)
    {
        // With a last target of 960 by 540 and a request for 1920 by 1080, the picture is copied
        // into a new buffer. The target's own buffer stays as it is, as a persistent one is read
        // again next frame.
        auto scaled = pool->allocate (width, height, output->format());
        copier->copy (*output, *scaled);
        output = std::move (scaled);
    }
    // One check at the end covers the passes and the copy. It throws, and allocAndRenderToBuffer
    // turns that into a null result and a stored error.
    throwIfGLError ("Rendering the shader's passes");
    return output;
}

} // namespace qv
