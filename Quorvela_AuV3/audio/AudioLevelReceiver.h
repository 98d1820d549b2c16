#pragma once

namespace qv {

// Takes the analyser's band levels once per analysed tick: the envelope outputs of its low and
// high band, each 0..1. Called on the render queue; must not block.
class AudioLevelReceiver
{
public:
    virtual ~AudioLevelReceiver() = default;
    virtual void setAudioLevels (float low, float high) noexcept = 0;
};

} // namespace qv
