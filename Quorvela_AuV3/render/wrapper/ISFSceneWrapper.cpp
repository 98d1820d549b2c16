/*
 * Runs one ISF shader frame by frame. render first calls loadScene, which reads the file and
 * either installs the scene at once or waits over several frames for the image queue; it then
 * pushes the parameters and renders. Two values cross threads as immutable snapshots behind atomic
 * pointers: the parameter list goes to the render side, the last error comes from it. The JSON
 * coder at the end restores a wrapper with its saved parameters, which loading then leaves alone.
 */
#include "render/wrapper/ISFSceneWrapper.h"

#include "platform/Console.h"
#include "platform/dispatch/MainQueue.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/gpu/PixelExtent.h"
#include "render/gpu/RenderProject.h"
#include "render/isf/BundledShaders.h"
#include "render/isf/ISFImageQueue.h"
#include "render/isf/ISFScene.h"
#include "values/GlobalTime.h"
#include "values/Parameter.h"

#include <chrono>
#include <utility>

namespace qv {

namespace {

// Gives null for a null frame and for one that is not a GPUBuffer.
std::shared_ptr<GPUBuffer> asGPUBuffer (const std::shared_ptr<FrameBuffer>& frame)
{
    return std::dynamic_pointer_cast<GPUBuffer> (frame);
}

// One parameter's value into the scene input of its name, by the kind of value.
struct PushValue
{
    // All members refer to the caller's objects, so a PushValue must not outlive the visit it is
    // made for.
    ISFScene& scene;
    const std::string& name;
    const TrackModulation* track;
    const RenderProject& project;
    const std::shared_ptr<FrameBuffer>& input;

    void operator() (const std::shared_ptr<FloatValue>& value) const
    {
        // Must come before renderedValue, which is read below for this frame.
        value->update (track, &project);
        // Controls and modulation work in 0..1; the input's own range applies only here.
        const auto range = value->isfScaling();
        // With a range of -2 to 6, a rendered value of 0.25 becomes 0.
        scene.setValue (name, range.min + (range.max - range.min) * value->renderedValue());
    }

    void operator() (const std::shared_ptr<ColorValue>& value) const
    {
        value->render (track, &project);
        const auto rgb = value->cachedRGB();
        scene.setValue (name, ISFColor { rgb.r, rgb.g, rgb.b, 1.0f });
    }

    void operator() (const std::shared_ptr<BoolValue>& value) const
    {
        scene.setValue (name, value->isOn());
    }

    void operator() (const std::shared_ptr<SelectValue>& value) const
    {
        // A long input with VALUES stands for them, not for the label's index. They are not
        // saved with the parameter, so the loaded shader's own input gives them.
        const auto index = value->renderSelected();
        // False means the input has no value to give for this index, and the index itself is sent.
        if (! scene.selectLongOption (name, index))
            scene.setValue (name, index);
    }

    void operator() (const std::shared_ptr<TextValue>&) const
    {
        // A text is edited and saved, never sent.
    }

    void operator() (const std::shared_ptr<TextureValue>& value) const
    {
        // A track without a stored frame leaves the input without an image this frame.
        scene.setBuffer (name, asGPUBuffer (value->resolveTexture (input)));
    }
};

} // namespace

ISFSceneWrapper::ISFSceneWrapper()
    : ISFSceneWrapper (std::string())
{
}

ISFSceneWrapper::ISFSceneWrapper (std::string name)
{
    Source source = Bundled { std::move (name) };
    // locate reads the source, so it runs before the source is moved away. The same order holds in
    // the other constructor and in decodeInto.
    auto location = locate (source, UserShaderFolders::shared(), false);
    place (std::move (source), std::move (location));
}

ISFSceneWrapper::ISFSceneWrapper (ISFShaderResponse shader, const ShaderFileWriter& writer, bool temporary)
{
    Source source = std::move (shader);
    auto location = locate (source, writer, temporary);
    place (std::move (source), std::move (location));
}

ISFSceneWrapper::~ISFSceneWrapper() = default;

// Static and free of wrapper state: a throw from here leaves an existing wrapper as it was. Only
// place stores the result.
ISFSceneWrapper::Location ISFSceneWrapper::locate (const Source& source, const ShaderFileWriter& writer, bool temporary)
{
    if (const auto* bundled = std::get_if<Bundled> (&source))
    {
        auto path = BundledShaders::pathFor (bundled->name);
        // Braced initialisers run left to right, so the path's text is taken before the path is
        // moved.
        return { bundled->name, path ? path->string() : std::string (noFile), std::move (path) };
    }

    const auto& shader = std::get<ISFShaderResponse> (source);
    auto path = writer.writeShaderFiles (shader, temporary);
    if (! path)
        throw DecodingError::valueNotFound (CodingPath(), "");
    return { shader.title(), path->string(), std::move (path) };
}

// Sets these four together so that they keep describing the same shader.
void ISFSceneWrapper::place (Source source, Location location)
{
    isfSource = std::move (source);
    displayName = std::move (location.name);
    fileName = std::move (location.fileName);
    filePath = std::move (location.path);
}

void ISFSceneWrapper::setParameters (ParameterList newParameters)
{
    // The copy has to be made before the list is moved on the next line. It copies the pointers
    // only: both threads see the same Parameter objects, while the list the render thread is
    // walking stays unchanged.
    renderParameters.store (std::make_shared<const ParameterList> (newParameters), std::memory_order_release);
    parameterList.set (std::move (newParameters));
}

std::optional<ISFError> ISFSceneWrapper::error() const
{
    if (const auto current = currentError.load (std::memory_order_acquire))
        return *current;
    return std::nullopt;
}

// Runs every frame, so an unchanged state is left alone and allocates nothing. A null pointer
// stands for no error. Loading and then storing is enough because only the render thread
// publishes.
void ISFSceneWrapper::publishError (const std::optional<ISFError>& newError)
{
    const auto current = currentError.load (std::memory_order_acquire);
    const bool same = current == nullptr ? ! newError.has_value() : newError.has_value() && *current == *newError;
    if (! same)
        currentError.store (newError ? std::make_shared<const ISFError> (*newError) : nullptr, std::memory_order_release);
}

//==============================================================================
void ISFSceneWrapper::loadScene (const RenderProject& project)
{
    // A scene whose shader failed to load counts too, so a broken file is not read again every
    // frame.
    if (isf != nullptr)
        return;

    const auto& kit = project.renderKit();
    if (kit.context() == nullptr)
    {
        // Nothing is stored but the error, so the next frame tries again.
        publishError (ISFError { "There is no GPU context to make the scene on.", 0 });
        return;
    }

    // Valid from queueing until get() takes the result. The zero wait only polls, and get()
    // empties the future, so the result is installed once.
    if (preparing.valid())
    {
        if (preparing.wait_for (std::chrono::seconds (0)) == std::future_status::ready)
            install (kit, preparing.get());
        return;
    }

    // A shipped shader that does not exist is not looked for under the name "No File".
    if (! filePath)
    {
        install (kit, failure (ISFError { "The plug-in has no shader named \"" + displayName + "\".", 0 }));
        return;
    }

    // A failed read also goes to install, which records its error.
    auto prepared = readISFShaderFile (*filePath);
    if (! prepared || ! prepared->needsImages())
    {
        install (kit, std::move (prepared));
        return;
    }

    // Decoding may take long for a large picture; the render queue goes on with other frames
    // meanwhile and only uploads the pixels once they are there.
    auto decode = std::make_shared<std::packaged_task<ISFResult<ISFPreparedShader>()>> (
        [shader = std::move (prepared).value()]() mutable -> ISFResult<ISFPreparedShader>
        {
            // A decoding failure travels as a result through the future and reaches install like a
            // failed read.
            if (auto decoded = decodeImportedImages (shader); ! decoded)
                return failure (std::move (decoded).error());
            return std::move (shader);
        });
    preparing = decode->get_future();
    // std::packaged_task cannot be copied, so the closure shares it by pointer. It captures
    // nothing of the wrapper, which may therefore be destroyed while decoding still runs.
    isfImageQueue().async ([decode] { (*decode)(); });
}

// Ends every path of loadScene that has a result, good or bad. The scene is kept even when loading
// failed; renderScene then sees that it is not loaded and gives no frame.
void ISFSceneWrapper::install (const ISFRenderKit& kit, ISFResult<ISFPreparedShader> prepared)
{
    auto scene = std::make_unique<ISFScene> (kit);
    const auto loaded = scene->usePrepared (std::move (prepared), filePath);
    if (! loaded)
        consoleLine ("Shader \"" + displayName + "\" did not load: " + loaded.error().describe());
    publishError (loaded ? std::nullopt : std::optional<ISFError> (loaded.error()));
    isf = std::move (scene);

    // False after reading a record, whose saved parameters would otherwise be replaced by freshly
    // built ones.
    if (inflate)
        inflateParametersLater();
}

void ISFSceneWrapper::inflateParametersLater()
{
    // The render thread does not wait: until the main thread has run this, frames push nothing
    // and the inputs keep the shader's defaults.
    MainQueue::shared().post ([weak = weak_from_this(), inputs = isf->inputs()]
    {
        // The weak pointer lets a wrapper die before the main thread gets here; the work is then
        // dropped.
        if (const auto wrapper = weak.lock())
            wrapper->setParameters (Parameter::parameters (inputs));
    });
}

void ISFSceneWrapper::pushParameters (const TrackModulation* track, const RenderProject& project,
                                      const std::shared_ptr<FrameBuffer>& input)
{
    if (isf == nullptr)
        return;

    // Read once: the main thread may replace the list meanwhile, never change it.
    const auto list = renderParameters.load (std::memory_order_acquire);
    // Null until setParameters has run for the first time.
    if (list == nullptr)
        return;
    // The value's type picks the PushValue overload. Several parameters of one name are pushed in
    // turn.
    for (const auto& parameter : *list)
        std::visit (PushValue { *isf, parameter->name(), track, project, input }, parameter->value());
}

double ISFSceneWrapper::renderTime (const RenderProject& project, const TimeWrapper& time)
{
    // A source time of 1.5 with a factor of 2 gives 3. The product is made in float and only then
    // widened.
    const float scaled = project.clock().time (time.source, true) * factor (time.multiplier);
    return static_cast<double> (scaled);
}

std::shared_ptr<FrameBuffer> ISFSceneWrapper::render (const RenderProject& project, const TrackModulation* track,
                                                      const std::shared_ptr<FrameBuffer>& input,
                                                      const std::optional<TimeWrapper>& time, const RenderSize& size)
{
    // Called on every frame, since a shader waiting for its images is picked up only by a later
    // call.
    loadScene (project);
    if (isf == nullptr)
        return nullptr;

    const double at = time ? renderTime (project, *time) : 0.0;
    if (input != nullptr)
        isf->setFilterInputImageBuffer (asGPUBuffer (input));
    // Pushed after the input image, so a texture parameter that names the same input has the last
    // word.
    pushParameters (track, project, input);
    return renderScene (size, at);
}

std::shared_ptr<FrameBuffer> ISFSceneWrapper::renderScene (const RenderSize& size, double time)
{
    // Returns before publishing, so the error from loading stays visible.
    if (isf == nullptr || ! isf->isLoaded())
        return nullptr;

    const auto extent = PixelExtent::of (size);
    auto rendered = isf->allocAndRenderToBuffer (extent.width, extent.height, time);
    // Published after good frames too, which clears the error of an earlier failed one.
    publishError (isf->renderError());
    return rendered;
}

//==============================================================================
ISFSceneWrapper::Bundled JsonCoder<ISFSceneWrapper::Bundled>::decode (const Json& json, const CodingPath& path)
{
    return { JsonCoder<std::string>::decode (json, path) };
}

Json JsonCoder<ISFSceneWrapper>::encode (const ISFSceneWrapper& wrapper)
{
    Json object = Json::object();
    try
    {
        object["parameters"] = toJson (wrapper.parameterList.get());
    }
    catch (const EncodingError& error)
    {
        // Puts the member's name into the error's path, so it tells where in the record encoding
        // failed.
        throw error.within (std::string ("parameters"));
    }
    object["isf_source"] = toJson (wrapper.isfSource);
    return object;
}

void JsonCoder<ISFSceneWrapper>::decodeInto (ISFSceneWrapper& wrapper, const Json& json, const CodingPath& path)
{
    requireObject (json, path);

    decodeGuarded<JsonCoder<ISFSceneWrapper>> (path, [&] {
        // The steps that can fail on bad data fill locals first. For an online shader, locate
        // writes its files here, before the parameters are read.
        auto source = decodeMember<ISFSceneWrapper::Source> (json, "isf_source", path);
        auto location = ISFSceneWrapper::locate (source, UserShaderFolders::shared(), false);
        auto parameters = decodeMember<ISFSceneWrapper::ParameterList> (json, "parameters", path);

        // Everything read: only now does the wrapper change.
        wrapper.place (std::move (source), std::move (location));
        // Fills the render side's snapshot as well, so the first frame with a scene already pushes
        // the saved values.
        wrapper.setParameters (std::move (parameters));
        // Keeps install from posting a rebuild that would overwrite the list just set.
        wrapper.inflate = false;
    });
}

} // namespace qv
