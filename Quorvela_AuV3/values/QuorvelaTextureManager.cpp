/*
 * Keeps shared ownership of one frame per track in a hash map, so a frame that is replaced,
 * removed or cleared lives on for as long as a caller still holds it.
 */
#include "values/QuorvelaTextureManager.h"

#include "platform/NoDestructor.h"
namespace qv {

QuorvelaTextureManager& QuorvelaTextureManager::shared()
{
    // The lambda returns a prvalue because the class can be neither copied nor moved.
    static NoDestructor<QuorvelaTextureManager> store ([] { return QuorvelaTextureManager {}; });
    return store.get();
}

std::shared_ptr<FrameBuffer> QuorvelaTextureManager::lastFrame (const Uuid& track) const
{
    if (const auto found = textures.find (track); found != textures.end())
        return found->second;
    return nullptr;
}

void QuorvelaTextureManager::setLastFrame (const Uuid& track, std::shared_ptr<FrameBuffer> frame)
{
    textures.insert_or_assign (track, std::move (frame));
}

void QuorvelaTextureManager::remove (const Uuid& track)
{
    textures.erase (track);
}

void QuorvelaTextureManager::clear()
{
    textures.clear();
}

} // namespace qv
