#pragma once

#include <memory>

namespace qv {
class ISFRenderer;
class Project;
class RenderManager;
}

namespace qv::test {

// A project of one track over the Quadrants shader (red top left, blue top right, green bottom
// left, white bottom right) at a small render size, its main renderer running on a render loop
// of its own. Kept apart from the window tests, whose JUCE GL header and the engine's GL header
// cannot meet in one file. Main thread.
class QuadrantsProject
{
public:
    // The render size of the frames: 32 x 18.
    static constexpr int frameWidth = 32;
    static constexpr int frameHeight = 18;

    QuadrantsProject();
    ~QuadrantsProject();

    QuadrantsProject (const QuadrantsProject&) = delete;
    QuadrantsProject& operator= (const QuadrantsProject&) = delete;

    const std::shared_ptr<Project>& project() const;
    const std::shared_ptr<RenderManager>& manager() const;
    const std::shared_ptr<ISFRenderer>& renderer() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts;
};

} // namespace qv::test
