#pragma once

#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUMemoryBudget.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/isf/ISFError.h"
#include "render/isf/ISFHeader.h"
#include "render/isf/ISFPreparedShader.h"
#include "values/ISFInputDescription.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class ISFProgram;
struct ISFSamplerSlot;

// One ISF shader ready to render: its parsed header, its program on the shared context, the
// current values of its inputs, the images bound to them, and the buffers that persist between
// frames. Everything but the constructor runs on the render thread (the render queue); a scene
// dropped elsewhere hands its GL objects to the render queue to delete.
class ISFScene
{
public:
    // The name of the main image input, which the filter-input setter feeds.
    static constexpr std::string_view filterInputName = "inputImage";

    // The most GPU memory one scene's named buffers may take together. Besides, every scene
    // charges its buffers to the pool's budget for all scenes (GPUBufferPool::sceneTargetBudget):
    // a frame that would pass either is refused.
    static constexpr std::size_t maxTargetBytes = std::size_t { 2 } << 30;

    // A scene on the kit's context and pool. A kit without a context gives a scene that loads
    // nothing and renders nothing.
    explicit ISFScene (const ISFRenderKit& kit);
    ~ISFScene();

    ISFScene (const ISFScene&) = delete;
    ISFScene& operator= (const ISFScene&) = delete;

    //==============================================================================
    // Loading

    // Loads the shader at the path, the .vs of the same base name beside it when there is one,
    // and the images it imports (inside its folder), decoding them on the calling thread. None
    // unloads. On failure the scene has no shader and the error is returned and kept in
    // loadError(); it is never thrown.
    ISFResult<void> useFile (const std::optional<std::filesystem::path>& path);

    // The same from text in memory; imported images are looked for in the folder given.
    ISFResult<void> useSource (std::string_view fragmentShader, std::optional<std::string_view> vertexShader,
                               const std::filesystem::path& folder);

    // Loads a shader prepared elsewhere (its images decoded), or keeps the error it failed with;
    // the path is what filePath() then gives. Render thread: builds the program and uploads the
    // images, nothing more.
    ISFResult<void> usePrepared (ISFResult<ISFPreparedShader> prepared, std::optional<std::filesystem::path> path);

    bool isLoaded() const noexcept { return program != nullptr; }
    const std::optional<ISFError>& loadError() const noexcept { return lastLoadError; }
    const std::optional<std::filesystem::path>& filePath() const noexcept { return loadedPath; }

    // The inputs the loaded shader declares, in header order (none when nothing is loaded).
    const std::vector<ISFInputDescription>& inputs() const noexcept;
    // The loaded shader's header, or null.
    const ISFHeader* header() const noexcept { return isLoaded() ? &shader.header : nullptr; }

    //==============================================================================
    // Values and images

    // Sets the input of that name, converting the value to the input's kind (a number to a
    // Boolean is non-zero, a float to a long is truncated). A long input receives the value as
    // given. An event set true fires in the next rendered frame only. False when the shader has
    // no such input or the input takes images.
    bool setValue (std::string_view key, const ISFValue& value);

    // Sets a long input to the value its choice at that index stands for (its VALUES entry);
    // the index is clamped to the choices. False when the shader has no such long input.
    bool selectLongOption (std::string_view key, std::int64_t index);

    // The current value of an input, as the shader will receive it.
    std::optional<ISFValue> value (std::string_view key) const;

    // The image for the main "inputImage" input, or none (the input then reads transparent black).
    void setFilterInputImageBuffer (std::shared_ptr<GPUBuffer> buffer);

    // The image (or audio image) for the input of that name, or none. Kept across loads, so it
    // can be given before the shader is loaded. False when the loaded shader has no such input.
    bool setBuffer (std::string_view key, std::shared_ptr<GPUBuffer> buffer);

    //==============================================================================
    // Rendering

    // Renders every pass into a new buffer of the size (clamped to 1…8192 a side) at the render
    // time in seconds. None when nothing is loaded or the frame could not be rendered (the error
    // is kept in renderError()); never throws.
    std::shared_ptr<GPUBuffer> allocAndRenderToBuffer (int width, int height, double renderTime);

    const std::optional<ISFError>& renderError() const noexcept { return lastRenderError; }

    // Frames rendered since the shader was loaded.
    std::int64_t frameIndex() const noexcept { return renderedFrames; }

private:
    // A named buffer: this frame's or the last frame's content, and the size it has this frame.
    struct TargetState
    {
        std::shared_ptr<GPUBuffer> content;
        int width = 1;
        int height = 1;
        PixelFormat format = PixelFormat::rgba8;
        bool writtenThisFrame = false;
    };

    void unload();
    std::shared_ptr<GPUBuffer> renderFrame (int width, int height, double renderTime);
    std::shared_ptr<GPUBuffer> clearedBuffer (int width, int height, PixelFormat format);
    void setUniforms (double renderTime, double timeDelta);
    void bindImage (const ISFSamplerSlot& slot, const GPUBuffer& buffer);
    const GPUBuffer& imageFor (std::size_t input) const;
    const ISFInputDescription* findInput (std::string_view key, std::size_t* index = nullptr) const;
    double sizeVariable (std::string_view name, int width, int height) const;

    GLPlatform* context = nullptr;
    GPUBufferPool* pool = nullptr;
    GPUBufferCopier* copier = nullptr;

    ISFShaderSource shader;
    std::unique_ptr<ISFProgram> program;
    std::optional<ISFError> lastLoadError;
    std::optional<ISFError> lastRenderError;
    std::optional<std::filesystem::path> loadedPath;

    // Parallel to the header's inputs, targets and imported images.
    std::vector<ISFValue> values;
    std::vector<TargetState> targets;
    // The named buffers' share of the pool's budget, at their sizes of the last frame rendered;
    // held while the shader is loaded.
    GPUMemoryBudget::Charge targetCharge;
    std::vector<std::shared_ptr<GPUBuffer>> importedImages;

    std::shared_ptr<GPUBuffer> filterInput;
    std::map<std::string, std::shared_ptr<GPUBuffer>, std::less<>> imageInputs;
    // 1×1 transparent black, for images nobody has bound.
    std::shared_ptr<GPUBuffer> emptyImage;

    std::int64_t renderedFrames = 0;
    std::optional<double> previousRenderTime;
};

} // namespace qv
