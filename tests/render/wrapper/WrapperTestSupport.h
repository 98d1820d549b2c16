#pragma once

#include "MixTestSupport.h"
#include "support/JsonKeys.h"
#include "support/RenderQueue.h"
#include "support/TemporaryHome.h"
#include "support/TestPaths.h"

#include "platform/coding/JsonCoder.h"
#include "platform/files/AtomicFile.h"
#include "render/isf/ISFScene.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "render/wrapper/ISFShaderResponse.h"
#include "render/wrapper/UserShaderFolders.h"
#include "values/Parameter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace qv::test {

inline std::string wrapperTestShader (const std::string& name)
{
    return readWholeFile (test::sourcePath ("tests/render/wrapper/shaders") / (name + ".fs"));
}

// An online shader's record as the sharing site sends it, with members the engine does not read.
inline Json shaderRecordJson (const std::string& title, const std::string& fragment, const std::string& vertex = "")
{
    Json record = Json::object();
    record["id"] = "c0ffee" + std::to_string (title.size()) + "-rest-of-the-id";
    record["createdAt"] = "2024-03-01T12:00:00Z";
    record["title"] = title;
    record["description"] = "made for the tests";
    record["publicCategories"] = Json::array ({ "Test" });
    record["privateCategories"] = Json::array();
    record["rawFragmentSource"] = fragment;
    record["rawVertexSource"] = vertex;
    return record;
}

inline ISFShaderResponse shaderRecord (const std::string& title, const std::string& fragment, const std::string& vertex = "")
{
    return fromJson<ISFShaderResponse> (shaderRecordJson (title, fragment, vertex));
}

// A home of the test's own, whose shader folder the wrappers over the test shaders write their
// files into, whether they are made or read from a record.
struct TestShaderFolder
{
    testing::TemporaryHome home;
    const ShaderFileWriter& writer = UserShaderFolders::shared();

    // A new wrapper over one of the test shaders, as over an online shader.
    std::shared_ptr<ISFSceneWrapper> wrapperOver (const std::string& name) const
    {
        return std::make_shared<ISFSceneWrapper> (shaderRecord (name, wrapperTestShader (name)), writer);
    }
};

// The parameter of that name, or null.
inline std::shared_ptr<Parameter> parameterNamed (const ISFSceneWrapper& wrapper, const std::string& name)
{
    for (const auto& each : wrapper.parameters().get())
        if (each->name() == name)
            return each;
    return nullptr;
}

// Render thread: the value the wrapper's scene holds for the input.
inline ISFValue sceneValue (const ISFSceneWrapper& wrapper, const std::string& input)
{
    if (wrapper.scene() == nullptr)
        return {};
    return wrapper.scene()->value (input).value_or (ISFValue {});
}

inline Pixel firstPixelOf (const std::shared_ptr<FrameBuffer>& frame)
{
    const auto buffer = std::dynamic_pointer_cast<GPUBuffer> (frame);
    if (buffer == nullptr)
    {
        ADD_FAILURE() << "no frame";
        return {};
    }
    return onRenderThread ([&] { return readBack (*buffer).front(); });
}

} // namespace qv::test
