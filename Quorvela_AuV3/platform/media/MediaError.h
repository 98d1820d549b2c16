#pragma once

#include <string>
#include <string_view>

namespace qv {

// Why a media operation failed, as a value: the step that failed and the library's reason.
struct MediaError
{
    std::string message;
};

// The library's text for an FFmpeg error code.
std::string ffmpegErrorText (int code);

// "<what>: <library's text for code>".
MediaError mediaError (std::string_view what, int code);

} // namespace qv
