/*
 * Copies and fills with framebuffer blits and clears, so no program or geometry is involved. Each
 * operation makes the context current, resets the write state, does its work and unbinds the
 * framebuffers it used. The earlier state is not restored, so code that draws afterwards must bind
 * its own framebuffer and set any scissor or colour mask it needs.
 */
#include "render/gpu/GPUBufferCopier.h"

#include "platform/NoDestructor.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLPlatform.h"

#include <array>

namespace qv {

namespace {

// Blits and clears obey the scissor box and colour mask; whatever a scene left set must not
// make a copy or fill partial.
void resetWriteState()
{
    glDisable (GL_SCISSOR_TEST);
    glColorMask (GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

} // namespace

GPUBufferCopier& GPUBufferCopier::shared()
{
    static NoDestructor<GPUBufferCopier> copier ([] { return GPUBufferCopier {}; });
    return copier.get();
}

GPUBufferCopier::GPUBufferCopier()
{
    GLPlatform::shared();
}

void GPUBufferCopier::copy (const GPUBuffer& source, GPUBuffer& destination) const
{
    // GL leaves a blit between overlapping areas of one image undefined, so this case must not
    // reach it.
    if (&source == &destination)
        return;

    GLPlatform::shared().makeCurrent();
    resetWriteState();
    glBindFramebuffer (GL_READ_FRAMEBUFFER, source.framebuffer());
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, destination.framebuffer());
    glReadBuffer (GL_COLOR_ATTACHMENT0);
    // Equal sizes map pixel to pixel and need no filter; 1920x1080 into 960x540 takes the linear
    // one.
    const bool sameSize = source.width() == destination.width() && source.height() == destination.height();
    glBlitFramebuffer (0, 0, source.width(), source.height(), 0, 0, destination.width(), destination.height(),
                       GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, 0);
}

void GPUBufferCopier::fill (GPUBuffer& destination, RGBAColour colour) const
{
    GLPlatform::shared().makeCurrent();
    resetWriteState();
    const std::array<GLfloat, 4> value { colour.red, colour.green, colour.blue, colour.alpha };
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, destination.framebuffer());
    // Takes the colour directly, leaving the context's own clear colour as it was.
    glClearBufferfv (GL_COLOR, 0, value.data());
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, 0);
}

} // namespace qv
