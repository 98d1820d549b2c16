#pragma once

#include "platform/coding/JsonCoder.h"
#include "values/RenderSize.h"

#include <memory>

namespace qv {

class FrameBuffer;
class ISFSceneWrapper;
class RenderProject;
class TrackModulation;

// Places the frame of a source inside the output frame through a scene wrapper over the
// shipped "Transform" shader (position, size, scale, locked proportions, black edges). Every
// source owns one and sends each of its frames through it; the wrapper's parameters, built from
// the shader's inputs, are the placement controls of the source and follow their modulation.
// The wrapper is set at construction or reading and never replaced; render runs on the render
// thread. Held by std::shared_ptr.
class ISFLayerTransform
{
public:
    // A wrapper over "Transform", whose parameters appear after its scene first loads.
    ISFLayerTransform();
    ~ISFLayerTransform();

    ISFLayerTransform (const ISFLayerTransform&) = delete;
    ISFLayerTransform& operator= (const ISFLayerTransform&) = delete;

    const std::shared_ptr<ISFSceneWrapper>& wrapper() const noexcept { return sceneWrapper; }

    // The input placed by this frame's parameter values in a new buffer of the size, at render
    // time 0 (the pass has no clock); an absent input gives a transparent frame. None while the
    // scene cannot be made.
    std::shared_ptr<FrameBuffer> render (std::shared_ptr<FrameBuffer> input, const TrackModulation* track,
                                         const RenderProject& project, const RenderSize& size);

private:
    friend struct JsonCoder<ISFLayerTransform>;

    std::shared_ptr<ISFSceneWrapper> sceneWrapper;
};

// {"wrapper": <scene wrapper record>}, required; the record's parameters stay in force. A
// failure inside prints "transform Decode Error <error>" and throws typeMismatch "transform";
// a value that is no object fails as it is. Main thread.
template <>
struct JsonCoder<ISFLayerTransform>
{
    static constexpr std::string_view mismatchDescription = "transform";
    static constexpr std::string_view consoleTag = "transform Decode Error";

    static Json encode (const ISFLayerTransform& transform);
    // Fills a new, not yet shared layer transform; on failure it keeps its wrapper.
    static void decodeInto (ISFLayerTransform& transform, const Json& json, const CodingPath& path);
};

} // namespace qv
