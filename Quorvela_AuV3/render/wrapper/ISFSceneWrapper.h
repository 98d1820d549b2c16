#pragma once

#include "platform/coding/EnumCoding.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "render/isf/ISFError.h"
#include "render/isf/ISFPreparedShader.h"
#include "render/wrapper/ISFShaderResponse.h"
#include "render/wrapper/UserShaderFolders.h"
#include "values/RenderSize.h"
#include "values/TimeWrapper.h"

#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

class FrameBuffer;
class ISFRenderKit;
class ISFScene;
class Parameter;
class RenderProject;
class TrackModulation;

// One ISF shader scene with the effect parameters that feed its inputs: the scene is loaded on
// the render thread at the first frame (a shader that imports images a few frames later, once
// the image queue has decoded them), the parameters are built from its inputs once on the
// main thread (or come from a record), and every frame pushes their modulated values into the
// scene before it renders into a pooled buffer. The parameter list belongs to the main thread;
// the render thread reads an immutable snapshot of it. The scene and everything it renders
// belong to the render thread. Held by std::shared_ptr.
class ISFSceneWrapper final : public std::enable_shared_from_this<ISFSceneWrapper>
{
public:
    using ParameterList = std::vector<std::shared_ptr<Parameter>>;

    // A shader shipped with the plug-in, by its name without ".fs" ("Transform", "Resize" ...).
    struct Bundled
    {
        std::string name;
    };
    // Where the shader comes from: {"bundled": {"_0": name}} or {"api": {"_0": record}}.
    using Source = std::variant<Bundled, ISFShaderResponse>;

    // What a shipped shader that does not exist gives as its file name.
    static constexpr std::string_view noFile = "No File";

    // The state reading a record starts from: a shipped shader without a name.
    ISFSceneWrapper();

    // A wrapper over a shipped shader, whose file is looked up at once ("No File" when the
    // plug-in has none of that name). Never fails.
    explicit ISFSceneWrapper (std::string name);

    // A wrapper over an online shader whose files the writer (the user's shader folders unless
    // told otherwise) writes now, into the shader folder or the temporary one. Throws
    // DecodingError valueNotFound (empty path and description) when they could not be written.
    explicit ISFSceneWrapper (ISFShaderResponse shader, const ShaderFileWriter& writer = UserShaderFolders::shared(),
                              bool temporary = false);

    ~ISFSceneWrapper();

    ISFSceneWrapper (const ISFSceneWrapper&) = delete;
    ISFSceneWrapper& operator= (const ISFSceneWrapper&) = delete;

    // New at every construction, also when read from a record; equality is by it alone.
    const Uuid& id() const noexcept { return identity; }
    bool operator== (const ISFSceneWrapper& other) const noexcept { return identity == other.identity; }

    const Source& source() const noexcept { return isfSource; }
    // The shipped shader's name, or the online shader's title.
    const std::string& name() const noexcept { return displayName; }
    // The path the scene loads, or "No File".
    const std::string& filename() const noexcept { return fileName; }
    // Whether loading the scene builds the parameters from its inputs: true for a new wrapper,
    // false for one read from a record.
    bool shouldInflateParams() const noexcept { return inflate; }

    //==============================================================================
    // Main thread.

    // One entry per shader input once built; the push matches entries to inputs by name.
    const Published<ParameterList>& parameters() const noexcept { return parameterList; }
    // Replaces the whole list; the next frame pushes the new one.
    void setParameters (ParameterList newParameters);

    //==============================================================================
    // Any thread.

    // Why the scene renders nothing: it could not be made or loaded, or its last frame failed.
    // None while it renders (and before its first frame).
    std::optional<ISFError> error() const;

    //==============================================================================
    // Render thread.

    // Makes the scene on the project's context and loads the file, unless there is a scene
    // already; while the kit has no context nothing is made. A shader that imports images has
    // them decoded on the image queue (isfImageQueue) first: the scene is made at the first call
    // after that is done, and until then there is none. The first load of a new wrapper asks the
    // main thread to build the parameters; frames before that push none.
    void loadScene (const RenderProject& project);

    // The scene once made, or null. Passes set its images and values directly.
    ISFScene* scene() const noexcept { return isf.get(); }

    // One frame's parameters into the scene, in list order: floats scaled into the input's range,
    // colours as RGB with alpha 1, switches, choices as the value the input gives the chosen
    // label, images from the input or a track's last frame; texts are not sent. Nothing while no
    // scene is loaded.
    void pushParameters (const TrackModulation* track, const RenderProject& project,
                         const std::shared_ptr<FrameBuffer>& input);

    // Loads the scene, gives it the input as its main image (keeping the old one when there is
    // no input), pushes the parameters and renders a new buffer of the size at the time the
    // clock (or 0 without one). None when the scene is not loaded or did not render; the
    // caller then hands its input on.
    std::shared_ptr<FrameBuffer> render (const RenderProject& project, const TrackModulation* track,
                                         const std::shared_ptr<FrameBuffer>& input,
                                         const std::optional<TimeWrapper>& time, const RenderSize& size);

    // Renders the loaded scene as it is set now into a new buffer of the size at the time; none
    // when no scene is loaded or the frame failed (see error()).
    std::shared_ptr<FrameBuffer> renderScene (const RenderSize& size, double time);

    // The render time of a clock: the source's effect time of the project's clock times the
    // multiplier's raw value, in single precision.
    static double renderTime (const RenderProject& project, const TimeWrapper& time);

private:
    friend struct JsonCoder<ISFSceneWrapper>;

    // Where a source's shader is: its display name, the file name shown and the file, if any.
    struct Location
    {
        std::string name;
        std::string fileName;
        std::optional<std::filesystem::path> path;
    };
    // Looks a shipped shader up, or writes an online one's files (and throws when it cannot).
    static Location locate (const Source& source, const ShaderFileWriter& writer, bool temporary);

    void place (Source source, Location location);
    void publishError (const std::optional<ISFError>& newError);
    void inflateParametersLater();
    void install (const ISFRenderKit& kit, ISFResult<ISFPreparedShader> prepared);

    Uuid identity = Uuid::random();
    Source isfSource;
    std::string displayName;
    std::string fileName { noFile };
    std::optional<std::filesystem::path> filePath;
    bool inflate = true;

    // Main side, and the render side's copy of it.
    Published<ParameterList> parameterList;
    std::atomic<std::shared_ptr<const ParameterList>> renderParameters;

    std::atomic<std::shared_ptr<const ISFError>> currentError;

    // Render side: the scene, and before it the shader whose images the image queue decodes.
    std::unique_ptr<ISFScene> isf;
    std::future<ISFResult<ISFPreparedShader>> preparing;
};

// {"bundled": {"_0": name}} or {"api": {"_0": record}}.
template <>
struct JsonTaggedCases<ISFSceneWrapper::Source>
{
    static constexpr std::array<std::string_view, 2> names { "bundled", "api" };
};

// A plain string.
template <>
struct JsonCoder<ISFSceneWrapper::Bundled>
{
    static Json encode (const ISFSceneWrapper::Bundled& bundled) { return bundled.name; }
    static ISFSceneWrapper::Bundled decode (const Json& json, const CodingPath& path);
};

// {"parameters", "isf_source"}, both required. Reading a shipped shader looks its file up again;
// reading an online one writes its files again into the user's shader folder (UserShaderFolders),
// whichever reader reads it: a project, a copy, a preset, shared text. The parameters read are
// kept: loading the scene does not rebuild them. A failure inside prints
// "ISF Scene Decode Error <error>" and throws typeMismatch "Wrong type for ISFSceneWrapper"; a
// value that is no object fails as it is. Main thread.
template <>
struct JsonCoder<ISFSceneWrapper>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for ISFSceneWrapper";
    static constexpr std::string_view consoleTag = "ISF Scene Decode Error";

    static Json encode (const ISFSceneWrapper& wrapper);
    // Fills a new, not yet shared wrapper; on failure it keeps what it had.
    static void decodeInto (ISFSceneWrapper& wrapper, const Json& json, const CodingPath& path);
};

} // namespace qv
