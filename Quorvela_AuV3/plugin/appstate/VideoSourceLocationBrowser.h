#pragma once

#include "platform/dispatch/Published.h"

namespace qv {

// Which media browser a video-source picker shows: the stock-video browser or local files.
// Main thread.
class VideoSourceLocationBrowser
{
public:
    enum class VideoSourceLocation
    {
        pexels, // the stock-video browser
        local,  // local files
    };

    const Published<VideoSourceLocation>& source() const noexcept { return location; }
    void setSource (VideoSourceLocation newSource) { location.set (newSource); }

private:
    Published<VideoSourceLocation> location { VideoSourceLocation::pexels };
};

} // namespace qv
