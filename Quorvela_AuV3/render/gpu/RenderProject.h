#pragma once

#include "values/ModulationContext.h"

namespace qv {

class ISFRenderKit;

// What render passes use of the project they render for: the modulation sources their parameters
// follow and the GPU kit their scenes and buffers come from. The project model implements it.
// Render thread.
class RenderProject : public ProjectModulation
{
public:
    virtual const ISFRenderKit& renderKit() const = 0;
};

} // namespace qv
