#pragma once

#include "project/Project.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/renderer/BlackBase.h"
#include "render/renderer/ProjectClockDriver.h"
#include "values/RenderSize.h"

#include <atomic>
#include <memory>

namespace qv {

// Render queue: how every renderer's frame begins. The project it renders, held for the frame,
// with its clock advanced and the black base drawn at the size; none when the project is gone or
// its kit has no pool, and then nothing has moved.
inline std::shared_ptr<Project> startFrame (const std::atomic<std::weak_ptr<Project>>& project, const ProjectClockDriver& clockDriver,
                                            BlackBase& black, const RenderSize& size)
{
    auto open = project.load().lock();
    if (open == nullptr || open->renderKit().bufferPool() == nullptr)
        return nullptr;
    clockDriver.advance (*open);
    black.frame (open->renderKit(), static_cast<int> (size.width), static_cast<int> (size.height));
    return open;
}

} // namespace qv
