#pragma once

#include "platform/coding/Uuid.h"
#include "values/FrameBuffer.h"

#include <memory>
#include <unordered_map>

namespace qv {

// The shared texture store: the last frame each track rendered, by the track's UUID. One per
// process, made on first use. Written and read on the render thread only, so it takes no lock.
class QuorvelaTextureManager
{
public:
    static QuorvelaTextureManager& shared();

    QuorvelaTextureManager() = default;
    QuorvelaTextureManager (const QuorvelaTextureManager&) = delete;
    QuorvelaTextureManager& operator= (const QuorvelaTextureManager&) = delete;

    // The stored frame of the track; null when the store holds none or an empty entry for it.
    std::shared_ptr<FrameBuffer> lastFrame (const Uuid& track) const;
    // Stores the track's newest frame; a null frame leaves an empty entry.
    void setLastFrame (const Uuid& track, std::shared_ptr<FrameBuffer> frame);
    void remove (const Uuid& track);
    void clear();

private:
    std::unordered_map<Uuid, std::shared_ptr<FrameBuffer>> textures;
};

} // namespace qv
