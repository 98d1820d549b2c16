/*
 * Delays making a shader's scene until load finds a context in the project's kit; calls before
 * that change nothing, so a later frame can try again.
 */
#include "render/passes/ShippedPassScene.h"

#include "platform/Console.h"
#include "render/ISFRenderKit.h"
#include "render/isf/ISFScene.h"
#include "render/passes/BundledShaders.h"
#include "render/passes/RenderProject.h"

namespace qv {

ShippedPassScene::ShippedPassScene (std::string_view shaderName)
    : name (shaderName)
{
}

ShippedPassScene::~ShippedPassScene() = default;

void ShippedPassScene::load (const RenderProject& project)
{
    if (isf != nullptr)
        return;

    const auto& kit = project.renderKit();
    if (kit.context() == nullptr)
        return;

    auto scene = std::make_unique<ISFScene> (kit);
    // A failure is only logged: the scene is still stored below, so later calls return early and
    // neither retry nor log again.
    if (const auto failure = scene->useFile (BundledShaders::pathFor (name)))
        consoleLine ("Shader \"" + name + "\" did not load: " + failure->describe());
    isf = std::move (scene);
}

} // namespace qv
