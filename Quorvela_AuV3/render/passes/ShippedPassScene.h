#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace qv {

class ISFScene;
class RenderProject;

// The ISF scene of a pass over one of the shipped shaders ("Transform", "Resize", "Feedback"):
// made on the project's context at the first frame that needs it and kept from then on. Its
// inputs other than images keep the defaults the shader declares. Render thread.
class ShippedPassScene
{
public:
    explicit ShippedPassScene (std::string_view shaderName);
    ~ShippedPassScene();

    ShippedPassScene (const ShippedPassScene&) = delete;
    ShippedPassScene& operator= (const ShippedPassScene&) = delete;

    // Makes the scene and loads the shader into it unless there is a scene already; nothing
    // while the project's kit has no context. A shader that does not load leaves a scene that
    // renders nothing, and the console says why.
    void load (const RenderProject& project);

    // The scene once made, or null.
    ISFScene* scene() const noexcept { return isf.get(); }

    const std::string& shaderName() const noexcept { return name; }

private:
    std::string name;
    std::unique_ptr<ISFScene> isf;
};

} // namespace qv
